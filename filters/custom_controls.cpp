// "EXMPL_CREATE_CNTRL": a control of the plug-in's own on the host's
// parameter dialog. Opening the dialog subclasses it and places a drop-down
// list with "ONE", "TWO" and "THREE" on it; every message the dialog gets
// first records the list's selection, then goes on unchanged. The filter
// shows the word of the last recorded selection and leaves the image alone.
//
// One dialog is served at a time, through module state that lives as long
// as the library is loaded.
#include "kelpo/filter_descriptor.h"
#include "kelpo/filter_entry.h"
#include "kernels/warning_box.h"

#include <windows.h>

#include <atomic>
#include <iterator>

namespace {

const char *const kWords[] = {"ONE", "TWO", "THREE"};
constexpr int32_t kWordCount = static_cast<int32_t>(std::size(kWords));

// The combo box, exactly as hosts have always received it.
const char kComboClass[] = "combobox";
const char kComboText[] = "combobox1";
constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_HASSTRINGS | CBS_DROPDOWNLIST;
constexpr int kComboX = 10;
constexpr int kComboY = 10;
constexpr int kComboWidth = 160;
constexpr int kComboHeight = 30; // includes the dropped-down list

WNDPROC g_prevDialogProc = nullptr;
HWND g_comboBox = nullptr;
// Written on the dialog's thread, read by the filter on the host's: one
// lock-free 32-bit value, written and read whole.
std::atomic<int32_t> g_selectedIndex{0};

WNDPROC WindowProcOf(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
}

// A host that destroys its dialog without closing it first takes the combo
// box with it. The dialog's destruction is seen here while the box still
// exists; forgetting the box then keeps every later message from asking a
// dead window, which would record a made-up selection.
void ForgetComboBoxDyingWith(HWND window, UINT message)
{
    if (message == WM_DESTROY && g_comboBox != nullptr && IsChild(window, g_comboBox))
        g_comboBox = nullptr;
}

LRESULT CALLBACK DialogSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_comboBox != nullptr) {
        g_selectedIndex = static_cast<int32_t>(SendMessageA(g_comboBox, CB_GETCURSEL, 0, 0));
        ForgetComboBoxDyingWith(window, message);
    }
    return CallWindowProcA(g_prevDialogProc, window, message, wParam, lParam);
}

// Opening again before closing ends the dialog served so far: its combo box
// goes, and when the new dialog is another window, the earlier one gets its
// own procedure back, so that its messages do not reach the new dialog's.
// Answers the dialog that was served, or null.
HWND EndServedDialog(HWND next)
{
    HWND comboBox = g_comboBox;
    if (comboBox == nullptr)
        return nullptr;
    g_comboBox = nullptr;
    HWND served = GetParent(comboBox);
    DestroyWindow(comboBox);
    if (served != next && WindowProcOf(served) == DialogSubclassProc)
        SetWindowLongA(served, GWL_WNDPROC, reinterpret_cast<LONG>(g_prevDialogProc));
    return served;
}

// A dialog closed earlier stays subclassed: taking its procedure as the
// previous one would make every message call the subclass without end.
void Subclass(HWND dialog)
{
    const WNDPROC current = WindowProcOf(dialog);
    if (current != DialogSubclassProc)
        g_prevDialogProc = current;
    SetWindowLongA(dialog, GWL_WNDPROC, reinterpret_cast<LONG>(DialogSubclassProc));
}

int32_t KEL_API OnDialogOpen(HWND dialog, int32_t)
{
    // The dialog served until now keeps its chain of procedures as it is:
    // someone may have subclassed it after us.
    if (EndServedDialog(dialog) != dialog)
        Subclass(dialog);

    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(dialog, GWL_HINSTANCE));
    g_comboBox = CreateWindowExA(0, kComboClass, kComboText, kComboStyle, kComboX, kComboY, kComboWidth,
                                 kComboHeight, dialog, nullptr, instance, nullptr);
    for (const char *word : kWords)
        SendMessageA(g_comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(word));
    return static_cast<int32_t>(SendMessageA(g_comboBox, CB_SETCURSEL, 0, 0));
}

int32_t KEL_API OnDialogClose(int32_t, int32_t)
{
    // Forgotten first, so that no message sent while it is destroyed asks it.
    HWND comboBox = g_comboBox;
    g_comboBox = nullptr;
    return DestroyWindow(comboBox);
}

// The word is shown straight from the constant list, so the filter needs
// no memory of its own and has nothing that could fail.
int32_t CustomControlsFilter(kelFilterContext &)
{
    const int32_t index = g_selectedIndex;
    ShowWarningBox(index >= 0 && index < kWordCount ? kWords[index] : "", "Index");
    return KEL_RESULT_DONE;
}

// A count of 1 with no descriptor array is how hosts have always received
// this block; nothing in the plug-in reads a descriptor through it.
const kelParamBlock g_controlsParamBlock =
    ParamBlockDescriptor().Info(1).Count(1).DialogHooks(OnDialogOpen, OnDialogClose).Build();

} // namespace

extern const kelFilterHeader g_customControlsFilter = FilterDescriptor()
    .Id("EXMPL_CREATE_CNTRL")
    .Name("Create custom controls")
    .Procedure(FilterEntry<CustomControlsFilter>)
    .Params(&g_controlsParamBlock)
    .Build();
