#include "filter_run.h"

#include "crash_guard.h"
#include "parameter_values.h"
#include "picture_copy.h"
#include "plugin_file_name.h"
#include "run_callbacks.h" // RunCallbackRecord
#include "selection.h"
#include "wide_text.h" // Utf8FromCodePage

namespace {

// The callbacks carry no user data: the run in progress is found here.
RunProgress *g_progress = nullptr;
RunCallbackRecord g_record;

void KEL_API ReportToWindow(int32_t position, int32_t total, const char *)
{
    g_record.reported = true;
    g_record.position = position;
    g_record.total = total;
    g_progress->Report(position, total);
}

int32_t KEL_API AskWindowToCancel(void)
{
    ++g_record.cancelQueries;
    g_record.cancelled = g_record.cancelled || g_progress->CancelRequested();
    return g_record.cancelled ? 1 : 0;
}

const char kLeftAsItWas[] = "; the picture is as it was";

FilterOutcome Outcome(ExitStatus status, const std::string &line)
{
    FilterOutcome outcome;
    outcome.status = status;
    outcome.line = line;
    return outcome;
}

FilterOutcome Crashed(const std::string &crash)
{
    FilterOutcome outcome = Outcome(ExitStatus::PluginCrashed, crash + kLeftAsItWas);
    outcome.crashed = true;
    return outcome;
}

std::string WhereCancelled(const RunCallbackRecord &record)
{
    if (record.reported)
        return "at row " + std::to_string(record.position) + " of " + std::to_string(record.total);
    return "at cancel query " + std::to_string(record.cancelQueries);
}

// The dialog's values over `initial`; a status other than Done when nothing is to run.
FilterOutcome TakeValuesFromDialog(const FilterRun &run, const ParameterValues &initial, ParameterValues &values,
                                   std::vector<ParamValue> &chosen)
{
    const kelFilterHeader &filter = *run.filter;
    std::string error;
    DialogOutcome dialog = DialogOutcome::Failed;
    std::string crash;
    if (!CallGuarded([&] { dialog = RunParamDialog(filter.name, *filter.paramBlock, *initial.block(), run.dialog,
                                                   chosen, error); },
                     crash))
        return Crashed(crash);
    if (dialog == DialogOutcome::Cancelled)
        return Outcome(ExitStatus::DialogCancelled,
                       std::string("the parameter dialog was cancelled; filter ") + filter.id + " did not run");
    if (dialog == DialogOutcome::Accepted && values.Prepare(filter.paramBlock, chosen, error))
        return Outcome(ExitStatus::Done, "");
    return Outcome(ExitStatus::BadInput, error);
}

// What the run comes to, once the filter has returned.
FilterOutcome Conclude(const FilterRun &run, int32_t result, BitmapObject image, PaletteObject palette)
{
    const std::string id = run.filter->id;
    if (g_record.cancelled)
        return Outcome(ExitStatus::Cancelled, "cancelled " + WhereCancelled(g_record) + kLeftAsItWas);
    if (result != KEL_RESULT_DONE)
        return Outcome(ExitStatus::Refused, "filter " + id + " refused the image or failed (result " +
                                                std::to_string(result) + ")" + kLeftAsItWas);
    SectionView view;
    if (!ViewSection(image.get(), view))
        return Outcome(ExitStatus::PluginCrashed, "filter " + id +
                                                      " broke the interface: it left no device-independent image" +
                                                      kLeftAsItWas);
    // As kelhost notes it: a filter that ran well but changed nothing (on
    // a picture it does not paint, or a selection outside its reach) is
    // easily taken for one that did its work.
    SectionView before;
    const bool unchanged =
        ViewSection(run.picture->image.get(), before) && PictureFingerprint(before) == PictureFingerprint(view);
    FilterOutcome outcome = Outcome(ExitStatus::Done, "filter " + id + " done" +
                                                          (unchanged ? "; note: " + id + " left the picture unchanged" : ""));
    outcome.unchanged = unchanged;
    outcome.result.image = std::move(image);
    outcome.result.palette = std::move(palette);
    outcome.result.alpha = run.picture->alpha && view.bitsPerPixel == 32;
    return outcome;
}

} // namespace

FilterOutcome RunFilterOnPicture(const FilterRun &run)
{
    const kelFilterHeader &filter = *run.filter;
    std::string error;
    ParameterValues params;
    Selection selection;
    if (!params.Prepare(filter.paramBlock, run.params, error) ||
        !selection.Prepare(run.selection, run.picture->image.get(), error))
        return Outcome(ExitStatus::BadInput, error);
    ParameterValues dialogValues;
    std::vector<ParamValue> values = run.params;
    const bool dialog = run.askValues && filter.paramBlock != nullptr;
    if (dialog) {
        FilterOutcome taken = TakeValuesFromDialog(run, params, dialogValues, values);
        if (taken.status != ExitStatus::Done)
            return taken;
    }
    LoadedImage working;
    if (!CopyPicture(*run.picture, working, error))
        return Outcome(ExitStatus::BadInput, error);

    kelFilterContext context = {};
    context.size = sizeof(context);
    context.image = working.image.release();
    context.palette = working.palette.release();
    const std::string fileName = run.path.empty() ? std::string() : PluginFileName(run.path);
    context.fileName = run.path.empty() ? nullptr : fileName.c_str();
    context.progressProc = ReportToWindow;
    context.cancelProc = AskWindowToCancel;
    context.paramBlock = dialog ? dialogValues.block() : params.block();
    selection.FillContext(context);

    g_progress = run.progress;
    g_record = {};
    g_progress->Begin(Utf8FromCodePage(filter.name));
    int32_t result = KEL_RESULT_FAILED;
    std::string crash;
    const bool returned = CallGuarded([&] { result = run.procedure(&context); }, crash);
    g_progress = nullptr;
    BitmapObject image(context.image);
    PaletteObject palette(context.palette);
    if (!returned)
        return Crashed(crash);
    FilterOutcome outcome = Conclude(run, result, std::move(image), std::move(palette));
    outcome.values = values;
    return outcome;
}
