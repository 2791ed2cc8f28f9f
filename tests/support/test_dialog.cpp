/*
 * Creates a hidden modeless dialog and lets a test script its reply to one message. The
 * constructor passes the object's address through the creation parameter, and DialogProc stores it
 * in the window, so that later messages find their TestDialog. Answer sets the state that
 * DialogProc reads on each arrival.
 */
#include "tests/support/test_dialog.h"

#include <stdexcept>

namespace {

// A template with no items: the header, then no menu, the system's dialog
// class and an empty title, as 16-bit words.
struct EmptyTemplate {
    DLGTEMPLATE header;
    WORD menu;
    WORD dialogClass;
    WORD title;
};

bool IsComboBox(HWND window)
{
    // A longer class name is cut to 15 characters, which still cannot equal "ComboBox".
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    return lstrcmpiA(className, "ComboBox") == 0;
}

} // namespace

TestDialog::TestDialog()
{
    EmptyTemplate layout = {};
    // Without WS_VISIBLE the dialog stays hidden, and without DS_SETFONT no font data has to
    // follow the title.
    layout.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    layout.header.cx = 240;
    layout.header.cy = 120;
    dialog_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &layout.header, nullptr, DialogProc,
                                         reinterpret_cast<LPARAM>(this));
    if (dialog_ == nullptr)
        throw std::runtime_error("cannot create a test dialog");
}

TestDialog::~TestDialog()
{
    Destroy();
}

void TestDialog::Destroy()
{
    if (dialog_ != nullptr)
        DestroyWindow(dialog_);
    // Makes a second call harmless, so the destructor does nothing after an explicit Destroy.
    dialog_ = nullptr;
}

void TestDialog::Answer(UINT message, LRESULT answer, std::function<void()> during)
{
    message_ = message;
    answer_ = answer;
    during_ = std::move(during);
    // Arrivals of the previously chosen message are forgotten.
    arrivals_.clear();
}

HWND TestDialog::ComboBox() const
{
    // Walks direct children in Z order, so a combo box nested inside another control is not found.
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsComboBox(child))
            return child;
    }
    return nullptr;
}

int TestDialog::ComboBoxCount() const
{
    int count = 0;
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        count += IsComboBox(child);
    return count;
}

INT_PTR CALLBACK TestDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    auto *self = reinterpret_cast<TestDialog *>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Messages sent before WM_INITDIALOG find no stored pointer. A message_ of 0 means that none
    // is chosen, so WM_NULL cannot be answered.
    if (self == nullptr || self->message_ == 0 || message != self->message_)
        return FALSE;
    // Recorded first, so that `during_` already sees this arrival.
    self->arrivals_.push_back({wParam, lParam});
    if (self->during_)
        self->during_();
    // A dialog procedure gives a message's answer through DWLP_MSGRESULT.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, self->answer_);
    return TRUE;
}
