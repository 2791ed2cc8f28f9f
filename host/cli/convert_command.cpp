/*
 * Reads each input into memory, turns it upright if asked, and writes it out again without loading
 * a plug-in. ConvertFiles either passes its one input straight to ConvertOne or plans a whole
 * folder of outputs first and then calls ConvertOne for each planned item.
 */
#include "convert_command.h"

#include "batch_plan.h"
#include "folders.h"
#include "host_core.h"
#include "image_files.h"

#include "path_parts.h"
#include "system_error_text.h"

#include <windows.h>


namespace {

ExitStatus ConvertOne(const HostRequest &request, const std::string &input, const std::string &output)
{
    LoadedImage loaded;
    std::string error;
    // The order matters: turning needs a loaded image, and `||` skips it when loading failed.
    // Either step leaves its reason in `error`, so one report serves both.
    if (!LoadInputImage(input, loaded, error) || (request.autoOrient && !TurnUpright(loaded, error))) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    return WriteImageAs(request, loaded.image.get(), ImageOrigin{input, loaded.alpha, loaded.metadata}, output);
}

} // namespace

ExitStatus ConvertFiles(const HostRequest &request)
{
    // Without an output folder only the first input is used, so `inputs` must not be empty here.
    if (request.outputDir.empty())
        return ConvertOne(request, request.inputs.front(), request.outputPath);
    // Every output is named before the first is written: two inputs of one
    // name in different formats or folders would otherwise overwrite each
    // other's output.
    std::vector<BatchInput> inputs;
    for (const std::string &input : request.inputs)
        inputs.push_back({input, FileNameOf(input)});
    std::vector<BatchItem> items;
    std::string error;
    if (!PlanBatch(request.outputFormat, request.outputDir, inputs, items, error)) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    if (const DWORD failure = MakeFolders(request.outputDir)) {
        ReportLine("cannot make the folder '" + request.outputDir + "': " + SystemErrorText(failure));
        return ExitStatus::BadInput;
    }
    ExitStatus worst = ExitStatus::Done;
    for (const BatchItem &item : items) {
        const ExitStatus status = ConvertOne(request, item.input, item.output);
        // A failed file does not stop the loop. BadInput (severity 4) followed by Refused (1)
        // stays BadInput.
        if (Severity(status) > Severity(worst))
            worst = status;
    }
    return worst;
}
