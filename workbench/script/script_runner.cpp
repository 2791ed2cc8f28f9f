/*
 * Plays a script file through the open window, one line at a time, and reports each step on
 * standard output and in the window. RunScript has ParseScriptLine turn a line into a step,
 * ScriptRun carries it out by calling the workbench or the window, and the result comes back to
 * RunScript, which prints it and keeps the worst status. Some steps only set things up for later
 * ones: the word for the next dialog and the linger time live in ScriptRun between steps. The
 * linger time is also kept in a global, because the message box callback is a plain function that
 * gets only the box.
 */
#include "script/script_runner.h"

#include "script/script_step.h"
#include "win32/message_box_watcher.h"
#include "win32/nearest_word.h"
#include "win32/wide_text.h"
#include "win32/window_kind.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

const char *StatusWord(ExitStatus status)
{
    switch (status) {
    case ExitStatus::Done: return "done";
    case ExitStatus::Refused: return "refused";
    case ExitStatus::BadInput: return "error";
    case ExitStatus::PluginCrashed: return "crashed";
    case ExitStatus::DialogCancelled: return "dialog cancelled";
    case ExitStatus::Cancelled: return "cancelled";
    case ExitStatus::TimedOut: return "timed out";
    }
    // Reached by a status that has no case above, so that the printed line still has a word.
    return "error";
}

void PrintLine(const std::string &text)
{
    std::fputs((text + "\n").c_str(), stdout);
    // Output to a pipe or a file is buffered; flushing shows a step's line while the step is still
    // running, and keeps it if the process ends abruptly.
    std::fflush(stdout);
}

// Message boxes: printed, then answered with OK at once, or after the
// linger time, from a timer that runs in the box's own message loop.
unsigned g_lingerMilliseconds = 0;

// Called for the thread's windows in turn: TRUE goes on to the next, FALSE stops the search, so
// one timer ends one box at most.
BOOL CALLBACK EndMessageBox(HWND window, LPARAM)
{
    if (IsMessageBox(window) && IsWindowVisible(window)) {
        EndDialog(window, IDOK);
        return FALSE;
    }
    return TRUE;
}

void CALLBACK OnLingerOver(HWND, UINT, UINT_PTR timer, DWORD)
{
    // A timer set without a window keeps firing until it is killed by its id; left running, it
    // would end later boxes before their time.
    KillTimer(nullptr, timer);
    EnumThreadWindows(GetCurrentThreadId(), EndMessageBox, 0);
}

void OnMessageBox(const CaughtMessageBox &box)
{
    PrintLine("[" + Utf8FromCodePage(box.title) + "] " + Utf8FromCodePage(box.text));
    // With no linger time a timer isn't needed, as the watcher then answers with IDOK itself.
    if (g_lingerMilliseconds != 0)
        SetTimer(nullptr, 0, g_lingerMilliseconds, OnLingerOver);
}

class ScriptRun {
public:
    ScriptRun(Workbench &workbench, MainWindow &window, MessageBoxWatcher &boxes)
        : workbench_(workbench), window_(window), boxes_(boxes)
    {
    }
    // Does what the step says; `quit` is set by the step that ends the script.
    StepResult RunStep(const ScriptStep &step, bool &quit);

private:
    StepResult Filter(const ScriptStep &step);
    StepResult About(const ScriptStep &step);
    // The shelf's index of the plug-in a step names; none, with the result to give, when there is no such plug-in.
    std::optional<size_t> FindPlugin(const std::string &name, StepResult &missing);
    DialogAnswers Answers();

    Workbench &workbench_;
    MainWindow &window_;
    MessageBoxWatcher &boxes_;
    // Set by a choose step and emptied by Answers.
    std::string chooseWord_;
    // In milliseconds; stays in force until the next linger step, and is always set together with
    // g_lingerMilliseconds.
    unsigned linger_ = 0;
};

DialogAnswers ScriptRun::Answers()
{
    DialogAnswers answers;
    answers.interactive = false;
    answers.chooseWord = chooseWord_;
    answers.showMilliseconds = linger_;
    // A filter or repeat step that gets as far as asking for answers uses the word up, whether or
    // not a dialog then appears.
    chooseWord_.clear(); // the answer is for the next dialog only
    return answers;
}

std::optional<size_t> ScriptRun::FindPlugin(const std::string &name, StepResult &missing)
{
    std::vector<ShelfPlugin> &plugins = workbench_.shelf().plugins();
    if (const ShelfPlugin *plugin = workbench_.shelf().Find(name))
        return static_cast<size_t>(plugin - plugins.data());
    std::string names;
    std::vector<std::string> candidates;
    for (const ShelfPlugin &shelved : plugins) {
        names += (names.empty() ? "" : ", ") + shelved.name;
        candidates.push_back(shelved.name);
    }
    const std::string nearest = NearestWord(name, candidates);
    missing = {ExitStatus::BadInput, "no plug-in '" + name + "' was found" +
                                         (nearest.empty() ? "" : "; did you mean " + nearest + "?") +
                                         " (plug-ins: " + (names.empty() ? "none" : names) + ")"};
    return std::nullopt;
}

StepResult ScriptRun::Filter(const ScriptStep &step)
{
    StepResult missing;
    const std::optional<size_t> plugin = FindPlugin(step.text, missing);
    if (!plugin)
        return missing;
    const PluginLibrary &library = *workbench_.shelf().plugins()[*plugin].library;
    // Plug-in and filter are both looked up before Answers is called, so a name that isn't found
    // doesn't use up the chosen word.
    const std::optional<uint32_t> filter = library.FindFilter(step.filter);
    if (!filter)
        return {ExitStatus::BadInput, library.DescribeUnknownFilter(step.filter)};
    return workbench_.RunFilter(*plugin, *filter, step.params, Answers());
}

StepResult ScriptRun::About(const ScriptStep &step)
{
    StepResult missing;
    const std::optional<size_t> plugin = FindPlugin(step.text, missing);
    return plugin ? workbench_.About(*plugin) : missing;
}

StepResult ScriptRun::RunStep(const ScriptStep &step, bool &quit)
{
    switch (step.verb) {
    case ScriptVerb::Open: return window_.OpenFile(step.text);
    case ScriptVerb::Select: return workbench_.Select(step.rect);
    case ScriptVerb::SelectAll: return workbench_.Select({0, 0, LONG_MAX, LONG_MAX});
    case ScriptVerb::SelectNone: workbench_.SelectNone(); return {ExitStatus::Done, "selected nothing"};
    case ScriptVerb::Filter: return Filter(step);
    case ScriptVerb::Choose: chooseWord_ = step.text; return {ExitStatus::Done, "the next dialog's list takes " + step.text};
    case ScriptVerb::Repeat: return workbench_.RepeatLast(Answers());
    case ScriptVerb::About: return About(step);
    case ScriptVerb::Undo: return workbench_.Undo();
    case ScriptVerb::Redo: return workbench_.Redo();
    case ScriptVerb::Save: return workbench_.Save(step.text);
    case ScriptVerb::Zoom:
        // The last branch stands for "out" without testing it, which holds because the parser lets
        // only the four words through.
        window_.Zoom(step.text == "fit" ? kZoomFit : step.text == "100" ? kZoomActual : step.text == "in" ? kZoomIn : kZoomOut);
        return {ExitStatus::Done, "zoomed " + step.text};
    case ScriptVerb::View:
        workbench_.ShowBefore(step.text == "before");
        return {ExitStatus::Done, "showing " + step.text};
    case ScriptVerb::Linger:
        // "linger 2" stores 2000 and sets the watcher's answer to 0, leaving the box to the timer;
        // "linger 0" brings back IDOK. The global and the answer must change together, or a box
        // would have either no one or two to end it.
        linger_ = g_lingerMilliseconds = step.milliseconds;
        boxes_.SetAnswer(linger_ != 0 ? 0 : IDOK); // a lingering box is ended by its timer
        return {ExitStatus::Done, "dialogs and boxes stay shown " + std::to_string(linger_) + " ms"};
    case ScriptVerb::CancelAt:
        // The linger time passed on is the one set by earlier steps, so a script gives linger
        // before cancel at.
        window_.PressCancelAt(static_cast<int32_t>(step.row), linger_);
        return {ExitStatus::Done, "the next run is cancelled at row " + std::to_string(step.row)};
    case ScriptVerb::Wait:
        window_.HandleMessagesFor(step.milliseconds);
        return {ExitStatus::Done, "waited"};
    case ScriptVerb::Quit:
        quit = true;
        return {ExitStatus::Done, "quit"};
    }
    // Each ScriptVerb has its case above; this is for one added to the enum without a case here.
    return {ExitStatus::BadInput, "unknown step"};
}

} // namespace

int RunScript(const std::string &path, Workbench &workbench, MainWindow &window)
{
    // The path is UTF-8; going through wide text keeps letters outside the system's code page,
    // which a narrow path could lose.
    std::ifstream file(std::filesystem::path(WideText(path)));
    if (!file) {
        PrintLine("error (status 2): cannot read the script '" + path + "'");
        return ToExitCode(ExitStatus::BadInput);
    }
    // Declared before the run, which holds a reference to it, and alive for the whole loop, so
    // that boxes are caught in each step.
    MessageBoxWatcher boxes(IDOK, OnMessageBox);
    window.SetScripted();
    ScriptRun run(workbench, window, boxes);
    ExitStatus worst = ExitStatus::Done;
    std::string line;
    // The number goes up for blank lines and comments too, as continue still runs the increment,
    // so an error names the line as an editor counts it. A window closed during a step ends the
    // script with the worst status so far.
    for (int number = 1; std::getline(file, line) && !window.closed(); ++number) {
        std::optional<ScriptStep> step;
        std::string error;
        StepResult result;
        bool quit = false;
        if (!ParseScriptLine(line, step, error)) {
            result = {ExitStatus::BadInput, "line " + std::to_string(number) + ": " + error};
        } else if (!step) {
            continue;
        } else {
            PrintLine("> " + line);
            // Lets messages already waiting be handled before the step begins.
            window.HandleMessagesFor(0);
            result = run.RunStep(*step, quit);
            if (window.TakeClosedMenu())
                result.line += "; closed a menu left open, which would have held the script";
        }
        window.ShowLine(result.line);
        PrintLine(std::string(StatusWord(result.status)) + " (status " + std::to_string(ToExitCode(result.status)) +
                  "): " + result.line);
        // Compared by Severity, not by the enum's own order; on a tie the earlier status stays.
        // This comes before the break, so the error that stops a script counts in the exit code.
        if (Severity(result.status) > Severity(worst))
            worst = result.status;
        if (quit || result.status == ExitStatus::BadInput)
            break;
    }
    return ToExitCode(worst);
}
