#include "convert_command.h"

#include "folders.h"
#include "host_core.h"
#include "image_files.h"

#include "system_error_text.h"

#include <windows.h>


namespace {

std::string BaseName(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Stem(const std::string &name)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The separator the user writes paths with: the folder's own, else the
// input's, else the system's.
char SeparatorOf(const std::string &folder, const std::string &input)
{
    for (const std::string *path : {&folder, &input}) {
        if (path->find('\\') != std::string::npos)
            return '\\';
        if (path->find('/') != std::string::npos)
            return '/';
    }
    return '\\';
}

// The output of `input` under -O: its name with the extension of the format
// asked for, or of its own format; GIF, read but not written, becomes PNG.
std::string OutputInFolder(const HostRequest &request, const std::string &input)
{
    const std::optional<ImageFormat> own = FormatOfPath(input);
    const ImageFormat format = request.convertFormat.value_or(own.value_or(ImageFormat::Png));
    const std::string &folder = request.outputDir;
    const bool separated = folder.back() == '\\' || folder.back() == '/';
    const std::string joint = separated ? "" : std::string(1, SeparatorOf(folder, input));
    return folder + joint + Stem(BaseName(input)) + ExtensionOf(format);
}

ExitStatus ConvertOne(const HostRequest &request, const std::string &input, const std::string &output)
{
    LoadedImage loaded;
    std::string error;
    if (!LoadInputImage(input, loaded, error) || (request.autoOrient && !TurnUpright(loaded, error))) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    return WriteImageAs(request, loaded.image.get(), ImageOrigin{input, loaded.alpha, loaded.metadata}, output);
}

} // namespace

ExitStatus ConvertFiles(const HostRequest &request)
{
    if (request.outputDir.empty())
        return ConvertOne(request, request.inputs.front(), request.outputPath);
    if (const DWORD failure = MakeFolders(request.outputDir)) {
        ReportLine("cannot make the folder '" + request.outputDir + "': " + SystemErrorText(failure));
        return ExitStatus::BadInput;
    }
    ExitStatus worst = ExitStatus::Done;
    for (const std::string &input : request.inputs) {
        const ExitStatus status = ConvertOne(request, input, OutputInFolder(request, input));
        if (Severity(status) > Severity(worst))
            worst = status;
    }
    return worst;
}
