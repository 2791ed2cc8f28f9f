#include "commands/workbench.h"

#include "plugins/crash_guard.h"
#include "win32/wide_text.h"

#include <algorithm>

namespace {

StepResult Result(ExitStatus status, const std::string &line)
{
    return {status, line};
}

StepResult NoPicture()
{
    return Result(ExitStatus::BadInput, "no picture is open");
}

long PictureWidth(const LoadedImage &picture)
{
    BITMAP bitmap = {};
    GetObjectW(picture.image.get(), sizeof(bitmap), &bitmap);
    return bitmap.bmWidth;
}

long PictureHeight(const LoadedImage &picture)
{
    BITMAP bitmap = {};
    GetObjectW(picture.image.get(), sizeof(bitmap), &bitmap);
    return bitmap.bmHeight;
}

} // namespace

// Loads into a local first, so a file that cannot be read leaves the current picture, selection
// and history as they were. last_ is kept, so RepeatLast also works on a newly opened picture.
StepResult Workbench::Open(const std::string &path)
{
    LoadedImage loaded;
    std::string error;
    if (!LoadImageFile(path, loaded, error))
        return Result(ExitStatus::BadInput, error);
    picture_ = std::move(loaded);
    path_ = path;
    selection_.reset();
    history_.Clear();
    showBefore_ = false;
    if (view_ != nullptr)
        view_->PictureChanged(true);
    return Result(ExitStatus::Done, "opened " + path);
}

StepResult Workbench::Save(const std::string &path)
{
    if (!hasPicture())
        return NoPicture();
    const std::string target = path.empty() ? path_ : path;
    const std::optional<ImageFormat> format = FormatOfPath(target);
    if (!format)
        return Result(ExitStatus::BadInput, "cannot write '" + target +
                                                "': give it the extension of a format that is written (" +
                                                WrittenExtensions() + ")");
    SaveOptions options;
    options.format = *format;
    options.alpha = picture_.alpha;
    options.metadata = picture_.metadata;
    options.metadataSource = path_;
    std::string error;
    std::vector<std::string> notes;
    if (!SaveImageFile(target, picture_.image.get(), options, error, notes))
        return Result(ExitStatus::BadInput, error);
    path_ = target;
    std::string line = "saved " + target;
    for (const std::string &note : notes)
        line += "; " + note;
    return Result(ExitStatus::Done, line);
}

StepResult Workbench::Select(const PictureRect &rect)
{
    if (!hasPicture())
        return NoPicture();
    // 64-bit, so that a rectangle reaching past the 32-bit range still clips.
    const long left = std::max(rect.x, 0L);
    const long top = std::max(rect.y, 0L);
    // In a picture of 100 by 80, the rectangle 90,70,20,20 gives right = min(110, 100) = 100 and
    // bottom = min(90, 80) = 80, so 10 by 10 pixels are selected.
    const long right = static_cast<long>(std::min<long long>(0LL + rect.x + rect.width, PictureWidth(picture_)));
    const long bottom = static_cast<long>(std::min<long long>(0LL + rect.y + rect.height, PictureHeight(picture_)));
    // The size is tested as well as the edges: a negative width could take the sum below the range
    // of long, and the cast back could then pass for a valid edge. A refused rectangle leaves the
    // former selection in place.
    if (rect.width < 1 || rect.height < 1 || left >= right || top >= bottom)
        return Result(ExitStatus::BadInput, "the rectangle " + std::to_string(rect.x) + "," + std::to_string(rect.y) +
                                                "," + std::to_string(rect.width) + "," + std::to_string(rect.height) +
                                                " selects no pixel of the picture");
    selection_ = PictureRect{left, top, right - left, bottom - top};
    if (view_ != nullptr)
        view_->SelectionChanged();
    return Result(ExitStatus::Done, "selected " + std::to_string(left) + "," + std::to_string(top) + "," +
                                        std::to_string(right - left) + "," + std::to_string(bottom - top));
}

void Workbench::SelectNone()
{
    selection_.reset();
    if (view_ != nullptr)
        view_->SelectionChanged();
}

StepResult Workbench::RunFilter(size_t plugin, uint32_t filter, const std::vector<ParamValue> &params,
                                const DialogAnswers &answers)
{
    return Run(plugin, filter, params, true, answers);
}

// The same filter with the values it ran with; the dialog comes again only
// for a filter with controls of its own, whose state lives in the plug-in.
StepResult Workbench::RepeatLast(const DialogAnswers &answers)
{
    if (!last_)
        return Result(ExitStatus::BadInput, "no filter has run yet");
    // A copy, because Run assigns last_ while its params would otherwise still refer into it.
    const LastRun last = *last_;
    const kelParamBlock *block = shelf_.plugins()[last.plugin].library->filterHeader(last.filter).paramBlock;
    const bool hooks = block != nullptr && block->dialogOpenProc != nullptr;
    return Run(last.plugin, last.filter, last.values, hooks, answers);
}

StepResult Workbench::Run(size_t plugin, uint32_t filter, const std::vector<ParamValue> &params, bool askValues,
                          const DialogAnswers &answers)
{
    if (!hasPicture())
        return NoPicture();
    ShelfPlugin &shelved = shelf_.plugins()[plugin];
    const kelFilterHeader &header = shelved.library->filterHeader(filter);
    if (shelved.crashed)
        return Result(ExitStatus::BadInput, "the plug-in " + shelved.name +
                                                " crashed earlier in this session; its filters are disabled");
    FilterRun run;
    run.filter = &header;
    run.procedure = shelved.library->filterProc(filter);
    run.picture = &picture_;
    run.path = path_;
    if (selection_)
        run.selection = {SelectionKind::Rectangle, selection_->x, selection_->y, selection_->width, selection_->height,
                         std::string()};
    run.params = params;
    run.askValues = askValues;
    run.dialog.interactive = answers.interactive;
    run.dialog.chooseWord = answers.chooseWord;
    run.dialog.showMilliseconds = answers.showMilliseconds;
    run.dialog.owner = view_ != nullptr ? view_->owner() : nullptr;
    run.progress = &view_->progress();

    view_->BeginRun();
    FilterOutcome outcome = RunFilterOnPicture(run);
    view_->EndRun();
    if (outcome.crashed)
        Disable(plugin, outcome.line);
    if (outcome.status != ExitStatus::Done)
        return Result(outcome.status, outcome.line);
    last_ = LastRun{plugin, filter, outcome.values};
    // A run that changed nothing is no step to undo.
    if (outcome.unchanged)
        return Result(ExitStatus::Done, outcome.line);
    history_.Record(std::move(picture_));
    picture_ = std::move(outcome.result);
    showBefore_ = false;
    view_->PictureChanged(false);
    return Result(ExitStatus::Done, outcome.line);
}

void Workbench::Disable(size_t plugin, const std::string &crash)
{
    // Marked before the message box opens, because its modal loop lets other messages be handled
    // meanwhile.
    shelf_.plugins()[plugin].crashed = true;
    view_->PluginDisabled(plugin);
    MessageBoxW(view_->owner(), WideText(crash + ". Its filters are disabled for the rest of the session.").c_str(),
                L"The plug-in crashed", MB_OK | MB_ICONERROR);
}

StepResult Workbench::Undo()
{
    if (!history_.Undo(picture_))
        return Result(ExitStatus::BadInput, "nothing to undo");
    // Leaves the before view, so that the restored picture is the one shown.
    showBefore_ = false;
    view_->PictureChanged(false);
    return Result(ExitStatus::Done, "undone");
}

StepResult Workbench::Redo()
{
    if (!history_.Redo(picture_))
        return Result(ExitStatus::BadInput, "nothing to redo");
    showBefore_ = false;
    view_->PictureChanged(false);
    return Result(ExitStatus::Done, "redone");
}

StepResult Workbench::About(size_t plugin)
{
    ShelfPlugin &shelved = shelf_.plugins()[plugin];
    if (shelved.crashed)
        return Result(ExitStatus::BadInput, "the plug-in " + shelved.name + " crashed earlier in this session");
    // The first filter with an About hook speaks for the whole plug-in; the hooks of later filters
    // are not called.
    for (uint32_t i = 0; i < shelved.library->filterCount(); ++i) {
        const kelAboutProc about = shelved.library->filterHeader(i).aboutProc;
        if (about == nullptr)
            continue;
        std::string crash;
        if (!CallGuarded([&] { about(0, 0); }, crash)) {
            Disable(plugin, crash);
            return Result(ExitStatus::PluginCrashed, crash);
        }
        return Result(ExitStatus::Done, "showed the About box of " + shelved.name);
    }
    return Result(ExitStatus::BadInput, "the plug-in " + shelved.name + " has no About hook");
}

// Changes only what is shown: picture_ is untouched, so Save and Run still work on the edited
// picture.
void Workbench::ShowBefore(bool before)
{
    showBefore_ = before;
    if (view_ != nullptr)
        view_->PictureChanged(false);
}

const LoadedImage &Workbench::shownPicture() const
{
    return showingBefore() ? *history_.before() : picture_;
}
