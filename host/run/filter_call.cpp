/*
 * Packs a picture, selection and parameters into the context a filter receives, and records what
 * the filter reports back. The callbacks reach the current watcher and record through globals,
 * which the FilterCall constructor sets, so a second live FilterCall would take over the first
 * one's callbacks. Read the record before the next FilterCall is made, since that clears it.
 */
#include "run/filter_call.h"

namespace {

// The callbacks carry no user data: the one run in progress is found here.
RunWatcher *g_watcher = nullptr;
CallbackRecord g_record;

void KEL_API RecordProgress(int32_t position, int32_t total, const char *text)
{
    g_record.reported = true;
    g_record.position = position;
    g_record.total = total;
    g_watcher->Progress(position, total, text);
}

int32_t KEL_API RecordCancelQuery(void)
{
    // Counted before the watcher is asked, so the first query is number 1.
    ++g_record.cancelQueries;
    g_record.cancelled = g_record.cancelled || g_watcher->StopRequested(g_record.cancelQueries);
    return g_record.cancelled ? 1 : 0;
}

} // namespace

kelFilterContext FilterContextFor(const FilterInputs &inputs)
{
    kelFilterContext context = {};
    context.size = inputs.size;
    context.image = inputs.image;
    context.palette = inputs.palette;
    context.fileName = inputs.fileName;
    context.progressProc = inputs.progress;
    context.cancelProc = inputs.cancel;
    context.pointCount = inputs.selection.pointCount;
    context.points = inputs.selection.points;
    context.pointList = inputs.selection.pointList;
    context.paramBlock = inputs.params;
    return context;
}

std::string WhereCancelled(const CallbackRecord &record)
{
    if (record.reported)
        return "at row " + std::to_string(record.position) + " of " + std::to_string(record.total);
    return "at cancel query " + std::to_string(record.cancelQueries);
}

FilterCall::FilterCall(FilterPicture picture, const SelectionForms &selection, const kelParamBlock *params,
                       const char *fileName, RunWatcher &watcher)
{
    FilterInputs inputs;
    // The context now owns both raw handles; `picture` is left empty and its destructor deletes
    // nothing.
    inputs.image = picture.image.release();
    inputs.palette = picture.palette.release();
    inputs.fileName = fileName;
    inputs.progress = RecordProgress;
    inputs.cancel = RecordCancelQuery;
    inputs.selection = selection;
    inputs.params = params;
    context_ = FilterContextFor(inputs);
    // Must be set before the filter runs: the callbacks use this pointer without a null check.
    g_watcher = &watcher;
    g_record = {};
}

FilterCall::~FilterCall()
{
    g_watcher = nullptr;
    TakePicture(); // deleted here unless the host took it
}

FilterPicture FilterCall::TakePicture()
{
    FilterPicture picture{BitmapObject(context_.image), PaletteObject(context_.palette)};
    // Cleared so that each handle has one owner: a second call, such as the destructor's, gets an
    // empty picture.
    context_.image = nullptr;
    context_.palette = nullptr;
    return picture;
}

CallbackRecord FilterCall::seen() const
{
    return g_record;
}
