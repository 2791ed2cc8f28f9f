/*
 * Connects the message box watcher and the window closer to standard output, and lets a call into
 * the plug-in use either the thread's lasting hooks or a pair of its own.
 */
#include "run/box_printer.h"

#include "win32/wide_text.h"

#include <cstdio>

namespace {

// This thread's lasting hooks, the newest first.
thread_local LastingUnattendedWindows *t_lasting = nullptr;

void PrintMessageBox(const CaughtMessageBox &box)
{
    std::printf("[%s] %s\n", Utf8FromCodePage(box.title).c_str(), Utf8FromCodePage(box.text).c_str());
    // Flushed at once, so the line is not lost in the buffer if the plug-in then crashes.
    std::fflush(stdout);
}

void PrintClosedWindow(const std::string &title)
{
    std::printf("closed %s, which the plug-in opened\n", Utf8FromCodePage(WindowName(title)).c_str());
    std::fflush(stdout);
}

} // namespace

UnattendedWindows::UnattendedWindows(bool closing) : boxes(IDOK, PrintMessageBox), others(closing, PrintClosedWindow)
{
}

LastingUnattendedWindows::LastingUnattendedWindows() : windows_(false), previous_(t_lasting)
{
    t_lasting = this;
}

LastingUnattendedWindows::~LastingUnattendedWindows()
{
    // Restores the one before, so nested objects must end in reverse order, on their own thread.
    t_lasting = previous_;
}

AnsweredWhileCalled::AnsweredWhileCalled(bool interactive)
{
    if (interactive)
        return;
    lasting_ = t_lasting != nullptr;
    if (lasting_)
        CloseWindowsDuringCall(true);
    else
        own_ = std::make_unique<UnattendedWindows>(true);
}

AnsweredWhileCalled::~AnsweredWhileCalled()
{
    if (lasting_)
        CloseWindowsDuringCall(false);
}
