#include "image_files.h"

#include "bmp_reader.h"
#include "bmp_writer.h"
#include "codec_reader.h"
#include "codec_writer.h"
#include "metadata_writer.h"
#include "replacement_file.h"
#include "section_view.h"
#include "wide_text.h"

#include <windows.h>

namespace {

bool Exists(const std::string &path)
{
    return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool LoadImageFile(const std::string &path, LoadedImage &loaded, std::string &error)
{
    if (!Exists(path)) {
        error = "cannot open image '" + path + "'";
        return false;
    }
    return LooksLikeBmp(path) ? LoadBmpFile(path, loaded, error) : LoadWithCodec(path, loaded, error);
}

namespace {

// The folder that `path` names its file in; empty for a bare name.
std::string FolderOf(const std::string &path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FolderExists(const std::string &folder)
{
    if (folder.empty())
        return true;
    const DWORD attributes = GetFileAttributesW(WideText(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DescribeWritable(HBITMAP image, SectionView &view, std::string &error)
{
    if (ViewSection(image, view))
        return true;
    error = "the plug-in left no device-independent image (a device bitmap or a deleted handle)";
    return false;
}

} // namespace

bool IsWritableImage(HBITMAP image, std::string &error)
{
    SectionView view;
    return DescribeWritable(image, view, error);
}

bool SaveImageFile(const std::string &path, HBITMAP image, const SaveOptions &options, std::string &error,
                   std::vector<std::string> &notes)
{
    SectionView view;
    if (!DescribeWritable(image, view, error))
        return false;
    const std::string folder = FolderOf(path);
    if (!FolderExists(folder)) {
        error = "cannot write '" + path + "': the folder '" + folder + "' does not exist";
        return false;
    }
    ReplacementFile output(path);
    if (!output.Opened(error))
        return false;
    std::vector<std::string> kept;
    const bool written = options.format == ImageFormat::Bmp
                             ? SaveBmpFile(output.handle(), view, options.alpha, options.strip ? 0 : options.metadata.dpiX,
                                           options.strip ? 0 : options.metadata.dpiY, error)
                             : SaveWithCodec(output.handle(), view, options, path, error, kept);
    if (!written) {
        error = "cannot write '" + path + "': " + error + "; " + (Exists(path) ? "it was left as it was" : "nothing written");
        return false;
    }
    if (!output.Commit(error))
        return false;
    NoteWhatIsNotKept(view, options, path, kept);
    notes.insert(notes.end(), kept.begin(), kept.end());
    return true;
}
