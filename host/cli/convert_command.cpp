/*
 * Loads the first input, turns it upright if asked, and hands it with its alpha and metadata to
 * WriteImageAs; a failed load or turn is reported and returns BadInput.
 */
#include "cli/convert_command.h"

#include "image_io/orientation.h"
#include "run/host_core.h"

ExitStatus ConvertFile(const HostRequest &request)
{
    const std::string &input = request.inputs.front();
    LoadedImage loaded;
    std::string error;
    if (!LoadInputImage(input, loaded, error) || (request.autoOrient && !TurnUpright(loaded, error))) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    return WriteImageAs(request, loaded.image.get(), ImageOrigin{input, loaded.alpha, loaded.metadata},
                        request.outputPath);
}
