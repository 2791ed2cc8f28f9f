/*
 * Carries one filter run from its parameters to its exit status. Parameters, image and selection
 * are prepared first, then the dialog may supply the values instead, and only after that is the
 * context filled and the filter called. A step that fails returns its status at once, so an output
 * file is attempted only when the filter has been called and has left an image. The bitmap and
 * palette handles move from the loaded image into the context, and from there to new owners once
 * the filter returns.
 */
#include "filter_run.h"

#include "bmp_file.h"
#include "box_printer.h"
#include "param_dialog.h"
#include "parameter_values.h"
#include "run_callbacks.h"
#include "selection.h"

#include <cstdio>
#include <memory>

namespace {

int ReportError(const std::string &error)
{
    std::fprintf(stderr, "kelhost: %s\n", error.c_str());
    return 2;
}

// The handles that the context holds once the filter returns are the host's,
// whatever the filter did with the ones it was given.
struct ReturnedImage {
    BitmapObject image;
    PaletteObject palette;
};

constexpr int kDialogCancelled = 4;

// Shows the filter's parameter dialog with its fields filled from `initial`
// (the defaults and any --param values). False, with the exit status in
// `status`, when the dialog was cancelled or failed: then nothing runs.
bool TakeValuesFromDialog(const kelFilterHeader &filter, const ParameterValues &initial, const HostCommand &command,
                          ParameterValues &values, int &status)
{
    if (filter.paramBlock == nullptr) {
        status = ReportError(std::string("filter ") + filter.id + " has no parameter dialog");
        return false;
    }
    std::vector<ParamValue> chosen;
    std::string error;
    const DialogDriving driving{command.interactive, command.chooseWord};
    switch (RunParamDialog(filter.name, *filter.paramBlock, *initial.block(), driving, chosen, error)) {
    case DialogOutcome::Accepted:
        // The chosen values pass through the same Prepare as the --param values, but into a
        // separate object, so `initial` stays as it was.
        if (values.Prepare(filter.paramBlock, chosen, error))
            return true;
        status = ReportError(error);
        return false;
    case DialogOutcome::Cancelled:
        std::fprintf(stderr, "kelhost: the parameter dialog was cancelled; filter %s did not run\n", filter.id);
        status = kDialogCancelled;
        return false;
    case DialogOutcome::Failed:
        break;
    }
    status = ReportError(error);
    return false;
}

int32_t CallFilter(kelFilterProc filter, kelFilterContext &context, bool interactive)
{
    // Held in a local so that the watcher lives through both the filter call and FinishProgress.
    const std::unique_ptr<MessageBoxWatcher> watcher = AnswerAndPrintBoxes(interactive);
    const int32_t result = filter(&context);
    FinishProgress();
    return result;
}

} // namespace

int RunFilter(const PluginLibrary &library, uint32_t filterIndex, const HostCommand &command)
{
    const kelFilterHeader &filter = library.filterHeader(filterIndex);
    std::string error;
    ParameterValues params;
    if (!params.Prepare(filter.paramBlock, command.params, error))
        return ReportError(error);

    LoadedImage loaded;
    if (!LoadBmpFile(command.inputPath, loaded, error))
        return ReportError(error);
    Selection selection;
    if (!selection.Prepare(command.selection, loaded.image.get(), error))
        return ReportError(error);
    // Declared outside the dialog branch because the context keeps this object's block until the
    // filter returns.
    ParameterValues dialogValues;
    int status = 0;
    if (command.dialog && !TakeValuesFromDialog(filter, params, command, dialogValues, status))
        return status;

    kelFilterContext context = {};
    context.size = sizeof(context);
    // After release() the handles have no owner until `returned` takes them below, so an early
    // return in between would leak them.
    context.image = loaded.image.release();
    context.palette = loaded.palette.release();
    context.fileName = command.inputPath.c_str();
    context.progressProc = OnProgress;
    context.cancelProc = OnCancelQuery;
    context.paramBlock = command.dialog ? dialogValues.block() : params.block();
    selection.FillContext(context);

    // Done before the call, since the filter can invoke the progress and cancel callbacks as soon
    // as it starts.
    PrepareRunCallbacks(command.cancelAfter);
    const int32_t result = CallFilter(library.filterProc(filterIndex), context, command.interactive);
    ReturnedImage returned{BitmapObject(context.image), PaletteObject(context.palette)};

    if (!returned.image) {
        std::fprintf(stderr, "kelhost: filter %s left no image; nothing written\n", filter.id);
        // A filter that reports success yet leaves no image gives 2; one that reports failure
        // gives 1.
        return result == 0 ? 2 : 1;
    }
    // A nonzero result does not stop the save: with a result of 5 the image is still written, and
    // the exit status becomes 1.
    if (!SaveBmpFile(command.outputPath, returned.image.get(), error))
        return ReportError(error);
    return result == 0 ? 0 : 1;
}
