#include "host_core.h"

#include "box_printer.h"
#include "crash_report.h"
#include "image_files.h"
#include "kernel_handle.h"
#include "param_dialog.h"
#include "parameter_values.h"
#include "plugin_file_name.h"
#include "process_end_guard.h"
#include "report_line.h"
#include "run_callbacks.h"
#include "selection.h"
#include "watchdog.h"
#include "wide_text.h"

namespace {

// The handles that the context holds once the filter returns are the host's,
// whatever the filter did with the ones it was given.
struct ReturnedImage {
    BitmapObject image;
    PaletteObject palette;
};

// Shows the filter's parameter dialog with its fields filled from `initial`
// (the defaults and any --param values). False, with the exit status in
// `status`, when the dialog was cancelled or failed: then nothing runs.
bool TakeValuesFromDialog(const kelFilterHeader &filter, const ParameterValues &initial, const HostRequest &request,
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

int32_t CallFilter(kelFilterProc filter, kelFilterContext &context, const HostRequest &request, const char *id)
{
    const Watchdog watchdog(request.timeoutSeconds, std::string("running filter ") + id);
    const std::unique_ptr<UnattendedWindows> boxes = AnswerAndPrintBoxes(request.interactive);
    const PluginCall call;
    return filter(&context);
}

std::string WhereCancelled(const RunCallbackRecord &record)
{
    if (record.reported)
        return "at row " + std::to_string(record.position) + " of " + std::to_string(record.total);
    return "at cancel query " + std::to_string(record.cancelQueries);
}

// What the input was, beside its pixels, for the output to keep, and its
// picture's fingerprint, to tell a filter that changed nothing.
struct InputFacts {
    bool alpha;
    const ImageMetadata &metadata;
    uint64_t fingerprint;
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

ExitStatus WriteOutput(const HostRequest &request, HBITMAP image, const InputFacts &input)
{
    return WriteImageAs(request, image, ImageOrigin{request.inputs.front(), input.alpha, input.metadata},
                        request.outputPath);
}

// What the run comes to, once the filter has returned.
ExitStatus Conclude(const HostRequest &request, const kelFilterHeader &filter, int32_t result,
                    const RunCallbackRecord &record, const ReturnedImage &returned, const InputFacts &input)
{
    std::string error;
    if (record.cancelled) {
        if (!request.keepPartial) {
            ReportLine("cancelled " + WhereCancelled(record) + "; nothing written");
            return ExitStatus::Cancelled;
        }
        if (!IsWritableImage(returned.image.get(), error)) {
            ReportLine("cancelled " + WhereCancelled(record) + "; " + error + ", so nothing written");
            return ExitStatus::Cancelled;
        }
        const ExitStatus written = WriteOutput(request, returned.image.get(), input);
        if (written == ExitStatus::Done)
            ReportLine("cancelled " + WhereCancelled(record) + "; kept what the filter left in " + request.outputPath);
        return written == ExitStatus::Done ? ExitStatus::Cancelled : written;
    }
    if (result != KEL_RESULT_DONE) {
        ReportLine(std::string("filter ") + filter.id + " refused the image or failed (result " +
                   std::to_string(result) + "); nothing written");
        return ExitStatus::Refused;
    }
    if (!IsWritableImage(returned.image.get(), error)) {
        ReportLine(std::string("filter ") + filter.id + " broke the interface: " + error + "; nothing written");
        return ExitStatus::PluginCrashed;
    }
    if (FingerprintOf(returned.image.get()) == input.fingerprint)
        ReportLine(std::string("note: ") + filter.id + " left the picture unchanged");
    return WriteOutput(request, returned.image.get(), input);
}

} // namespace

ExitStatus WriteImageAs(const HostRequest &request, HBITMAP image, const ImageOrigin &origin,
                        const std::string &output)
{
    SaveOptions options;
    options.format = FormatOfPath(output).value_or(ImageFormat::Bmp);
    options.jpegQuality = request.jpegQuality;
    options.alpha = origin.alpha;
    options.metadata = origin.metadata;
    options.metadataSource = origin.path;
    options.strip = request.strip;
    std::string error;
    std::vector<std::string> notes;
    if (!SaveImageFile(output, image, options, error, notes)) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    for (const std::string &note : notes)
        ReportLine("note: " + note);
    return ExitStatus::Done;
}

std::unique_ptr<PluginLibrary> OpenRequestedPlugin(const HostRequest &request, ExitStatus &status)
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

ExitStatus ShowAbout(const HostRequest &request)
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
        const std::unique_ptr<UnattendedWindows> boxes = AnswerAndPrintBoxes(request.interactive);
        const PluginCall call;
        about(0, 0);
        return ExitStatus::Done;
    }
    ReportLine("the plug-in has no About hook");
    return ExitStatus::BadInput;
}

ExitStatus RunFilterOnFile(const HostRequest &request)
{
    ExitStatus status = ExitStatus::Done;
    const std::unique_ptr<PluginLibrary> library = OpenRequestedPlugin(request, status);
    if (!library)
        return status;
    return RunFilterWith(*library, request);
}

ExitStatus RunFilterWith(const PluginLibrary &library, const HostRequest &request)
{
    ExitStatus status = ExitStatus::Done;
    const std::optional<uint32_t> index = library.FindFilter(request.filter);
    if (!index) {
        ReportLine(library.DescribeUnknownFilter(request.filter));
        return ExitStatus::BadInput;
    }
    const kelFilterHeader &filter = library.filterHeader(*index);
    const std::string &input = request.inputs.front();
    std::string error;
    ParameterValues params;
    LoadedImage loaded;
    Selection selection;
    if (!params.Prepare(filter.paramBlock, request.params, error) || !LoadImageFile(input, loaded, error) ||
        (request.autoOrient && !TurnUpright(loaded, error)) ||
        !selection.Prepare(request.selection, loaded.image.get(), error)) {
        ReportLine(error);
        return ExitStatus::BadInput;
    }
    ParameterValues dialogValues;
    if (request.dialog && !TakeValuesFromDialog(filter, params, request, dialogValues, status))
        return status;

    const uint64_t fingerprint = FingerprintOf(loaded.image.get());
    kelFilterContext context = {};
    context.size = sizeof(context);
    context.image = loaded.image.release();
    context.palette = loaded.palette.release();
    const std::string fileName = PluginFileName(input);
    context.fileName = fileName.c_str();
    context.progressProc = OnProgress;
    context.cancelProc = OnCancelQuery;
    context.paramBlock = request.dialog ? dialogValues.block() : params.block();
    selection.FillContext(context);

    const kelFilterProc filterProc = library.filterProc(*index);
    CatchProcessEnds(ModuleOfCode(reinterpret_cast<const void *>(filterProc)));
    PrepareRunCallbacks(request.cancelAfter);
    const int32_t result = CallFilter(filterProc, context, request, filter.id);
    const RunCallbackRecord record = FinishRunCallbacks();
    const ReturnedImage returned{BitmapObject(context.image), PaletteObject(context.palette)};
    return Conclude(request, filter, result, record, returned, InputFacts{loaded.alpha, loaded.metadata, fingerprint});
}
