#include "box_printer.h"

#include "wide_text.h"

#include <cstdio>

namespace {

void PrintMessageBox(const CaughtMessageBox &box)
{
    std::printf("[%s] %s\n", Utf8FromCodePage(box.title).c_str(), Utf8FromCodePage(box.text).c_str());
    std::fflush(stdout);
}

} // namespace

std::unique_ptr<MessageBoxWatcher> AnswerAndPrintBoxes(bool interactive)
{
    if (interactive)
        return nullptr;
    return std::make_unique<MessageBoxWatcher>(IDOK, PrintMessageBox);
}
