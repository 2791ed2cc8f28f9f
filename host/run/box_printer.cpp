#include "run/box_printer.h"

#include "win32/wide_text.h"

#include <cstdio>

namespace {

void PrintMessageBox(const CaughtMessageBox &box)
{
    std::printf("[%s] %s\n", Utf8FromCodePage(box.title).c_str(), Utf8FromCodePage(box.text).c_str());
    std::fflush(stdout);
}

void PrintClosedWindow(const std::string &title)
{
    std::printf("closed %s, which the plug-in opened\n", Utf8FromCodePage(WindowName(title)).c_str());
    std::fflush(stdout);
}

} // namespace

UnattendedWindows::UnattendedWindows() : boxes(IDOK, PrintMessageBox), others(true, PrintClosedWindow) {}

std::unique_ptr<UnattendedWindows> AnswerAndPrintBoxes(bool interactive)
{
    if (interactive)
        return nullptr;
    return std::make_unique<UnattendedWindows>();
}
