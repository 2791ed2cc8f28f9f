#include "run/host_core.h"

#include "image_io/image_files.h"
#include "run/box_printer.h"
#include "run/console_watcher.h"
#include "run/crash_report.h"
#include "run/filter_call.h"
#include "run/filter_chain.h"
#include "run/param_dialog.h"
#include "run/parameter_values.h"
#include "run/plugin_file_name.h"
#include "run/process_end_guard.h"
#include "run/selection.h"
#include "run/watchdog.h"
#include "win32/kernel_handle.h"
#include "win32/wide_text.h"

namespace {

// One filter of the chain, found, with its values ready.
struct ChainStep {
    uint32_t index;
    const kelFilterHeader *filter;
    ParameterValues params;
};

// Shows the filter's parameter dialog with its fields filled from `initial`
// (the defaults and any --param values). False, with the exit status in
// `status`, when the dialog was cancelled or failed: then nothing runs.
bool TakeValuesFromDialog(const kelFilterHeader &filter, const ParameterValues &initial, const RunRequest &request,
                          ParameterValues &values, ExitStatus &status)
{
    status = ExitStatus::BadInput;
    if (filter.paramBlock == nullptr) {
        ReportLine(std::string("filter ") + filter.id + " has no parameter dialog");
        return false;
    }
    std::vector<ParamValue> chosen;
    std::string error;
    const DialogDriving driving{request.interactive, request.chooseWord};
    DialogOutcome outcome;
    {
        const PluginCall call; // the dialog hooks are the plug-in's
        outcome = RunParamDialog(filter.name, *filter.paramBlock, *initial.block(), driving, chosen, error);
    }
    switch (outcome) {
    case DialogOutcome::Accepted:
        if (values.Prepare(filter.paramBlock, chosen, error))
            return true;
        break;
    case DialogOutcome::Cancelled:
        ReportLine(std::string("the parameter dialog was cancelled; filter ") + filter.id + " did not run");
        status = ExitStatus::DialogCancelled;
        return false;
    case DialogOutcome::Failed:
        break;
    }
    ReportLine(error);
    return false;
}

// Calls the filter under kelhost's guards: the time limit, the message
// boxes answered (or left to the user) and printed, and a crash report that
// names the plug-in, and the filter too in a chain, and ends the process.
int32_t CallUnderGuards(FilterCall &call, kelFilterProc filter, const RunRequest &request, const char *id,
                        bool chained)
{
    const Watchdog watchdog(request.timeoutSeconds, std::string("running filter ") + id);
    const AnsweredWhileCalled boxes(request.interactive);
    const PluginCall inPlugin(chained ? id : nullptr);
    return call.Run(filter);
}

// What the input was, beside its pixels, for the output to keep.
struct InputFacts {
    bool alpha;
    const ImageMetadata &metadata;
};

uint64_t FingerprintOf(HBITMAP image)
{
    SectionView view;
    return ViewSection(image, view) ? PictureFingerprint(view) : 0;
}

// A file that does not start as every Windows program file does ("MZ")
// would only get the loader's misleading "module not found".
bool LooksLikeWindowsModule(const std::string &path)
{
    const KernelHandle file(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char magic[2] = {};
    DWORD got = 0;
    return !file || (ReadFile(file.get(), magic, sizeof(magic), &got, nullptr) && got == 2 && magic[0] == 'M' &&
                     magic[1] == 'Z');
}

ExitStatus WriteOutput(const RunRequest &request, HBITMAP image, const InputFacts &input)
{
    return WriteImageAs(request, image, ImageOrigin{request.inputs.front(), input.alpha, input.metadata},
                        request.outputPath);
}

// "filter ID " before what happened, when a chain has more than one.
std::string FilterNamedInChain(const kelFilterHeader &filter, bool chained)
{
    return chained ? std::string("filter ") + filter.id + " " : std::string();
}

// What one filter's run comes to, once it has returned. Done: `picture`
// holds what it left, for the next filter or the output; anything else ends
// the chain, and nothing is written but what --keep-partial asks for.
ExitStatus StatusAfterStep(const RunRequest &request, const kelFilterHeader &filter, bool chained, int32_t result,
                           const CallbackRecord &record, const FilterPicture &picture, uint64_t fingerprintBefore,
                           const InputFacts &input)
{
    std::string error;
    if (record.cancelled) {
        const std::string cancelled = FilterNamedInChain(filter, chained) + "cancelled " + WhereCancelled(record);
        if (!request.keepPartial) {
            ReportLine(cancelled + "; nothing written");
            return ExitStatus::Cancelled;
        }
        if (!IsWritableImage(picture.image.get(), error)) {
            ReportLine(cancelled + "; " + error + ", so nothing written");
            return ExitStatus::Cancelled;
        }
        const ExitStatus written = WriteOutput(request, picture.image.get(), input);
        const bool toStream = request.outputPath == kStandardStream;
        if (written == ExitStatus::Done)
            ReportLine(cancelled + "; kept what the filter left in " + (toStream ? kStandardOutputName : request.outputPath));
        return written == ExitStatus::Done ? ExitStatus::Cancelled : written;
    }
    if (result != KEL_RESULT_DONE) {
        ReportLine(std::string("filter ") + filter.id + " refused the image or failed (result " +
                   std::to_string(result) + "); nothing written");
        return ExitStatus::Refused;
    }
    if (!IsWritableImage(picture.image.get(), error)) {
        ReportLine(std::string("filter ") + filter.id + " broke the interface: " + error + "; nothing written");
        return ExitStatus::PluginCrashed;
    }
    if (FingerprintOf(picture.image.get()) == fingerprintBefore)
        ReportLine(std::string("note: ") + filter.id + " left the picture unchanged");
    return ExitStatus::Done;
}

// Finds every filter the request names and gives each its values. False,
// with the reason in `error`, when one is unknown or a value does not fit.
bool PrepareChain(const PluginLibrary &library, const RunRequest &request, std::vector<ChainStep> &steps,
                  std::string &error)
{
    std::vector<std::string> names;
    if (!SplitFilterChain(request.filter, names, error))
        return false;
    std::vector<const kelFilterHeader *> filters;
    steps.reserve(names.size()); // each step's values point into themselves: no moves once prepared
    for (const std::string &name : names) {
        const std::optional<uint32_t> index = library.FindFilter(name);
        if (!index) {
            error = library.DescribeUnknownFilter(name);
            return false;
        }
        steps.push_back(ChainStep{*index, &library.filterHeader(*index), {}});
        filters.push_back(steps.back().filter);
    }
    std::vector<std::vector<ParamValue>> shared;
    if (!ShareParameters(filters, request.params, shared, error))
        return false;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].params.Prepare(steps[i].filter->paramBlock, shared[i], error)) {
            if (steps.size() > 1)
                error = std::string("filter ") + steps[i].filter->id + ": " + error;
            return false;
        }
    }
    return true;
}

// Runs one filter on `picture`, which then holds what the filter left. The
// selection is made against the picture as it is now, since the filter
// before may have changed its size.
ExitStatus RunStep(const PluginLibrary &library, const RunRequest &request, const ChainStep &step,
                   const kelParamBlock *paramBlock, bool chained, FilterPicture &picture, const InputFacts &input)
{
    std::string error;
    Selection selection;
    if (!selection.Prepare(request.selection, picture.image.get(), error)) {
        ReportLine(chained ? std::string("before filter ") + step.filter->id + ": " + error : error);
        return ExitStatus::BadInput;
    }
    const uint64_t fingerprint = FingerprintOf(picture.image.get());
    // A picture from standard input has no file: its name is empty.
    const std::string &inputName = request.inputs.front();
    const std::string fileName = inputName == kStandardStream ? std::string() : PluginFileName(inputName);
    const kelFilterProc filterProc = library.filterProc(step.index);
    CatchProcessEnds(ModuleOfCode(reinterpret_cast<const void *>(filterProc)));

    ConsoleWatcher watcher(request.cancelAfter);
    FilterCall call(std::move(picture), selection.forms(), paramBlock, fileName.c_str(), watcher);
    const int32_t result = CallUnderGuards(call, filterProc, request, step.filter->id, chained);
    const CallbackRecord seen = call.seen();
    watcher.Finish(seen.cancelled);
    picture = call.TakePicture();
    return StatusAfterStep(request, *step.filter, chained, result, seen, picture, fingerprint, input);
}

} // namespace

ExitStatus WriteImageAs(const RunRequest &request, HBITMAP image, const ImageOrigin &origin,
                        const std::string &output)
{
    const bool toStream = output == kStandardStream;
    SaveOptions options;
    options.format = toStream ? request.outputFormat.value_or(ImageFormat::Bmp)
                              : FormatOfPath(output).value_or(ImageFormat::Bmp);
    options.quality = request.quality;
    options.lossless = request.lossless;
    options.alpha = origin.alpha;
    options.metadata = origin.metadata;
    options.metadataSource = origin.path;
    options.strip = request.strip;
    std::string error;
    std::vector<std::string> notes;
    const bool saved = toStream ? SaveImageToStandardOutput(image, options, error, notes)
                                : SaveImageFile(output, image, options, error, notes);
    if (!saved) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    for (const std::string &note : notes)
        ReportLine("note: " + note);
    return ExitStatus::Done;
}

bool LoadInputImage(const std::string &input, LoadedImage &loaded, std::string &error)
{
    const std::string name = input == kStandardStream ? kStandardInputName : input;
    const InputDecoding decoding(name);
    const bool read = input == kStandardStream ? LoadStandardInput(loaded, error) : LoadImageFile(input, loaded, error);
    for (const std::string &note : loaded.notes)
        ReportLine("note: " + note);
    return read;
}

std::unique_ptr<PluginLibrary> OpenRequestedPlugin(const RunRequest &request, ExitStatus &status)
{
    if (!LooksLikeWindowsModule(request.pluginPath)) {
        ReportLine("cannot load '" + request.pluginPath + "' as a plug-in: it is not a Windows DLL at all");
        status = ExitStatus::BadInput;
        return nullptr;
    }
    const Watchdog watchdog(request.timeoutSeconds, "loading the plug-in '" + request.pluginPath + "'");
    std::string error;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Open(request.pluginPath, error);
    if (!library) {
        ReportLine(error);
        status = ExitStatus::BadInput;
    }
    return library;
}

ExitStatus ShowAbout(const RunRequest &request)
{
    ExitStatus status = ExitStatus::Done;
    const std::unique_ptr<PluginLibrary> library = OpenRequestedPlugin(request, status);
    if (!library)
        return status;
    for (uint32_t i = 0; i < library->filterCount(); ++i) {
        kelAboutProc about = library->filterHeader(i).aboutProc;
        if (about == nullptr)
            continue;
        const Watchdog watchdog(request.timeoutSeconds, "showing the About box");
        const AnsweredWhileCalled boxes(request.interactive);
        const PluginCall call;
        about(0, 0);
        return ExitStatus::Done;
    }
    ReportLine("the plug-in has no About hook");
    return ExitStatus::BadInput;
}

ExitStatus RunFilterOnFile(const RunRequest &request)
{
    ExitStatus status = ExitStatus::Done;
    const std::unique_ptr<PluginLibrary> library = OpenRequestedPlugin(request, status);
    if (!library)
        return status;
    return RunFilterWith(*library, request);
}

ExitStatus RunFilterWith(const PluginLibrary &library, const RunRequest &request)
{
    std::string error;
    std::vector<ChainStep> steps;
    LoadedImage loaded;
    if (!PrepareChain(library, request, steps, error) || !LoadInputImage(request.inputs.front(), loaded, error) ||
        (request.autoOrient && !TurnUpright(loaded, error))) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    ExitStatus status = ExitStatus::Done;
    ParameterValues dialogValues; // the command line lets --dialog through for one filter only
    if (request.dialog && !TakeValuesFromDialog(*steps.front().filter, steps.front().params, request, dialogValues,
                                                status))
        return status;

    const bool chained = steps.size() > 1;
    const InputFacts input{loaded.alpha, loaded.metadata};
    FilterPicture picture{std::move(loaded.image), std::move(loaded.palette)};
    for (const ChainStep &step : steps) {
        const kelParamBlock *paramBlock = request.dialog ? dialogValues.block() : step.params.block();
        status = RunStep(library, request, step, paramBlock, chained, picture, input);
        if (status != ExitStatus::Done)
            return status;
    }
    return WriteOutput(request, picture.image.get(), input);
}
