#include "plugins/filter_run.h"

#include "picture/picture_copy.h"
#include "plugins/crash_guard.h"
#include "run/filter_call.h"
#include "run/parameter_values.h"
#include "run/plugin_file_name.h"
#include "run/selection.h"
#include "win32/wide_text.h" // Utf8FromCodePage

namespace {

// The filter's reports and queries, passed on to the window.
class WindowWatcher : public RunWatcher {
public:
    explicit WindowWatcher(RunProgress &progress) : progress_(progress) {}
    void Progress(int32_t position, int32_t total, const char *) override { progress_.Report(position, total); }
    bool StopRequested(long) override { return progress_.CancelRequested(); }

private:
    RunProgress &progress_;
};

const char kLeftAsItWas[] = "; the picture is as it was";

FilterOutcome WithStatus(ExitStatus status, const std::string &line)
{
    FilterOutcome outcome;
    outcome.status = status;
    outcome.line = line;
    return outcome;
}

FilterOutcome Crashed(const std::string &crash)
{
    FilterOutcome outcome = WithStatus(ExitStatus::PluginCrashed, crash + kLeftAsItWas);
    outcome.crashed = true;
    return outcome;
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
        return WithStatus(ExitStatus::DialogCancelled,
                       std::string("the parameter dialog was cancelled; filter ") + filter.id + " did not run");
    if (dialog == DialogOutcome::Accepted && values.Prepare(filter.paramBlock, chosen, error))
        return WithStatus(ExitStatus::Done, "");
    return WithStatus(ExitStatus::BadInput, error);
}

// What the run comes to, once the filter has returned.
FilterOutcome OutcomeOnReturn(const FilterRun &run, const CallbackRecord &seen, int32_t result, BitmapObject image,
                              PaletteObject palette)
{
    const std::string id = run.filter->id;
    if (seen.cancelled)
        return WithStatus(ExitStatus::Cancelled, "cancelled " + WhereCancelled(seen) + kLeftAsItWas);
    if (result != KEL_RESULT_DONE)
        return WithStatus(ExitStatus::Refused, "filter " + id + " refused the image or failed (result " +
                                                std::to_string(result) + ")" + kLeftAsItWas);
    SectionView view;
    if (!ViewSection(image.get(), view))
        return WithStatus(ExitStatus::PluginCrashed, "filter " + id +
                                                      " broke the interface: it left no device-independent image" +
                                                      kLeftAsItWas);
    // As kelhost notes it: a filter that ran well but changed nothing (on
    // a picture it does not paint, or a selection outside its reach) is
    // easily taken for one that did its work.
    SectionView before;
    const bool unchanged =
        ViewSection(run.picture->image.get(), before) && PictureFingerprint(before) == PictureFingerprint(view);
    FilterOutcome outcome = WithStatus(ExitStatus::Done, "filter " + id + " done" +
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
        return WithStatus(ExitStatus::BadInput, error);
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
        return WithStatus(ExitStatus::BadInput, error);

    const std::string fileName = run.path.empty() ? std::string() : PluginFileName(run.path);
    run.progress->Begin(Utf8FromCodePage(filter.name));
    WindowWatcher watcher(*run.progress);
    FilterCall call(FilterPicture{std::move(working.image), std::move(working.palette)}, selection.forms(),
                    dialog ? dialogValues.block() : params.block(), run.path.empty() ? nullptr : fileName.c_str(),
                    watcher);
    int32_t result = KEL_RESULT_FAILED;
    std::string crash;
    if (!CallGuarded([&] { result = call.Run(run.procedure); }, crash))
        return Crashed(crash);
    FilterPicture left = call.TakePicture();
    FilterOutcome outcome =
        OutcomeOnReturn(run, call.seen(), result, std::move(left.image), std::move(left.palette));
    outcome.values = values;
    return outcome;
}
