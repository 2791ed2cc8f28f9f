/*
 * Builds a modeless dialog from an in-memory template, runs it to an outcome and hands back the
 * values in its fields. RunParamDialog keeps one ParamDialog on its stack: Open creates the window
 * and calls the plug-in's hook, Choose may pick a list entry, and then WaitForUser or PressOk
 * brings the end. Both ways of ending pass through DialogProc, so a driven OK meets the same
 * checks as a user's click. The window procedure leaves its result in done_, outcome_, chosen_ and
 * error_, which the waiting method and RunParamDialog read afterwards.
 */
#include "run/param_dialog.h"

#include "run/dialog_template.h"
#include "win32/window_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// Layout in dialog units. The band at the top is left free for the plug-in,
// which places its controls in pixels from the client area's top left
// corner (a drop-down list at 10, 10, 160 wide, is the known case); its
// height is the interface's promise to plug-ins.
constexpr short kWidth = 200;
constexpr short kMargin = 7;
constexpr short kPluginBandHeight = KEL_DIALOG_BAND_HEIGHT;
constexpr short kRowHeight = 16;
constexpr short kLabelWidth = 90;
constexpr short kFieldX = kMargin + kLabelWidth + 4;
constexpr short kFieldWidth = 44;
// The columns build on one another: the field starts at 7 + 90 + 4 = 101 and the range text at 101
// + 44 + 4 = 149, which leaves it 200 - 7 - 149 = 44 units.
constexpr short kRangeX = kFieldX + kFieldWidth + 4;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;

// Control identifiers. None is 0xFFFF, the identifier of a message box's
// text, so that a message-box watcher never takes this dialog for one.
constexpr WORD kFieldId = 1000;
// A row adds its number to each of the three bases, so row 2 has field 1002, label 2002 and range
// 3002. With at most kMaxFields rows the groups cannot meet.
constexpr WORD kLabelId = 2000;
constexpr WORD kRangeId = 3000;

const char kFontName[] = "MS Shell Dlg";
constexpr WORD kFontPoints = 8;

// More rows than this would not fit on a screen.
constexpr size_t kMaxFields = 32;

// A copy of one integer parameter with its place on the dialog. Index and row part ways when the
// block also holds other types: with integers at 0 and 2, the second has index 2 and row 1.
struct Field {
    unsigned index; // of the parameter in the block
    kelParam param;
    WORD row;       // from the top, from 0
    WORD id() const { return static_cast<WORD>(kFieldId + row); }
};

// A minimum above the maximum means that there are no bounds; equal ones allow a single value.
bool HasBounds(const kelParam &param)
{
    return param.minimum <= param.maximum;
}

std::string Label(const Field &field)
{
    if (field.param.label != nullptr)
        return field.param.label;
    return "Parameter " + std::to_string(field.index) + ":";
}

std::string RangeText(const kelParam &param)
{
    if (!HasBounds(param))
        return "";
    return std::to_string(param.minimum) + " to " + std::to_string(param.maximum);
}

// The length leaves out the terminating null that CB_GETLBTEXT writes, hence the extra character:
// "ONE" needs 4, and the resize cuts the text back to 3. An entry that cannot be read comes back
// empty.
std::string ComboEntry(HWND comboBox, int index)
{
    const LRESULT length = SendMessageA(comboBox, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return "";
    std::string text(length + 1, '\0');
    const LRESULT copied = SendMessageA(comboBox, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied == CB_ERR ? 0 : copied);
    return text;
}

bool IsDropDownList(HWND window)
{
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    // CBS_DROPDOWNLIST is the other two style bits together, so the masked value must equal it;
    // testing for a single bit would let the editable kinds through.
    return lstrcmpiA(className, "ComboBox") == 0 &&
           (GetWindowLongA(window, GWL_STYLE) & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST)) == CBS_DROPDOWNLIST;
}

// The entries of every drop-down list on a dialog, gathered until one is `wanted`.
struct ListSearch {
    std::string wanted;
    // Stays null until an entry matches, which is how Choose tells that nothing was found.
    HWND comboBox = nullptr;
    int index = -1;
    std::string seen; // "ONE, TWO, THREE" of the lists searched
};

// Called by EnumChildWindows for each child: TRUE goes on to the next, FALSE ends the search, so
// the first match wins. The comparison is exact, case included.
BOOL CALLBACK SearchList(HWND child, LPARAM lParam)
{
    auto *search = reinterpret_cast<ListSearch *>(lParam);
    if (!IsDropDownList(child))
        return TRUE;
    const int count = static_cast<int>(SendMessageA(child, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const std::string entry = ComboEntry(child, i);
        if (entry == search->wanted) {
            search->comboBox = child;
            search->index = i;
            return FALSE;
        }
        search->seen += (search->seen.empty() ? "" : ", ") + entry;
    }
    return TRUE;
}

// A whole number, nothing else in the text.
bool ParseInt(const std::string &text, int32_t &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // Text without digits leaves `end` at its start and is refused there, as is "12x". 2147483648
    // fits a long long and is stopped by the INT32_MAX test. Leading blanks and a sign are
    // accepted, since strtoll reads them.
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// Owns the window from Open until destruction and serves one run, as done_ is not reset. The
// window keeps a pointer to the object, which must therefore stay where it is and is not copyable.
class ParamDialog {
public:
    ParamDialog(const kelParamBlock &hooks, const kelParamBlock &fields, bool interactive, HWND owner);
    ~ParamDialog() { Close(); }
    ParamDialog(const ParamDialog &) = delete;
    ParamDialog &operator=(const ParamDialog &) = delete;

    bool Open(const std::string &title, std::string &error);
    bool Choose(const std::string &word, std::string &error);
    DialogOutcome PressOk();
    DialogOutcome WaitForUser();
    void ShowFor(unsigned milliseconds);

    const std::vector<ParamValue> &chosen() const { return chosen_; }
    const std::string &error() const { return error_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    DialogTemplate Layout(const std::string &title) const;
    void FillFields();
    void OnOk();
    void Finish(DialogOutcome outcome);
    const Field *ReadFields(std::string &error);
    void Close();

    // Held by reference: the block must outlive this object, whose destructor may still call its
    // close hook.
    const kelParamBlock &hooks_;
    std::vector<Field> fields_;
    bool interactive_;
    HWND owner_;
    HWND dialog_ = nullptr;
    bool hooked_ = false; // dialogOpenProc was called; dialogCloseProc is owed
    bool done_ = false;
    DialogOutcome outcome_ = DialogOutcome::Cancelled;
    std::vector<ParamValue> chosen_;
    std::string error_;
};

ParamDialog::ParamDialog(const kelParamBlock &hooks, const kelParamBlock &fields, bool interactive, HWND owner)
    : hooks_(hooks), interactive_(interactive), owner_(owner)
{
    // A block without a parameter array gives no rows. `i` counts parameters of every type, while
    // the row is the number of fields gathered so far.
    for (uint32_t i = 0; fields.params != nullptr && i < fields.count; ++i) {
        if (fields.params[i].type == KEL_PARAM_TYPE_INT32)
            fields_.push_back({i, fields.params[i], static_cast<WORD>(fields_.size())});
    }
}

DialogTemplate ParamDialog::Layout(const std::string &title) const
{
    // Two fields put the buttons 2 * 16 + 6 = 38 units below the band, and the dialog ends 14 + 7
    // units further down.
    const short buttonsY = static_cast<short>(kPluginBandHeight + kRowHeight * fields_.size() + 6);
    DialogTemplate layout(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, title, kWidth,
                          static_cast<short>(buttonsY + kButtonHeight + kMargin), kFontPoints, kFontName);
    short y = kPluginBandHeight;
    for (const Field &field : fields_) {
        // The text is 8 units high and the field 12, so starting 2 lower centres the text on the
        // field.
        layout.AddItem(DialogTemplate::Static, Label(field), kLabelId + field.row, SS_LEFT, kMargin, y + 2, kLabelWidth,
                       8);
        layout.AddItem(DialogTemplate::Edit, "", field.id(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kFieldX, y,
                       kFieldWidth, 12);
        layout.AddItem(DialogTemplate::Static, RangeText(field.param), kRangeId + field.row, SS_LEFT, kRangeX, y + 2,
                       kWidth - kMargin - kRangeX, 8);
        y += kRowHeight;
    }
    // Placed from the right edge: Cancel at 200 - 7 - 50 = 143, OK at 143 - 4 - 50 = 89.
    const short cancelX = kWidth - kMargin - kButtonWidth;
    layout.AddItem(DialogTemplate::Button, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, cancelX - 4 - kButtonWidth,
                   buttonsY, kButtonWidth, kButtonHeight);
    layout.AddItem(DialogTemplate::Button, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, cancelX, buttonsY,
                   kButtonWidth, kButtonHeight);
    return layout;
}

bool ParamDialog::Open(const std::string &title, std::string &error)
{
    if (fields_.size() > kMaxFields) {
        error = "the filter has " + std::to_string(fields_.size()) + " integer parameters; the dialog shows at most " +
                std::to_string(kMaxFields);
        return false;
    }
    const DialogTemplate layout = Layout(title);
    // WM_INITDIALOG arrives during this call and carries `this`, so the fields are already filled
    // when it returns and the plug-in's hook runs.
    dialog_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), layout.get(), owner_, DialogProc,
                                         reinterpret_cast<LPARAM>(this));
    if (dialog_ == nullptr) {
        error = "cannot create the parameter dialog (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    if (hooks_.dialogOpenProc != nullptr) {
        // Set before the hook runs, so that from here on the destructor makes the closing call,
        // whichever way the run ends. Without an open hook the close hook is not called either.
        hooked_ = true;
        hooks_.dialogOpenProc(dialog_, 0);
    }
    return true;
}

bool ParamDialog::Choose(const std::string &word, std::string &error)
{
    ListSearch search;
    search.wanted = word;
    EnumChildWindows(dialog_, SearchList, reinterpret_cast<LPARAM>(&search));
    if (search.comboBox == nullptr) {
        error = "no drop-down list on the parameter dialog has the entry '" + word + "'" +
                (search.seen.empty() ? " (the dialog has no list)" : " (entries: " + search.seen + ")");
        return false;
    }
    // What a user's pick does: the selection moves, then the list tells its parent.
    SendMessageA(search.comboBox, CB_SETCURSEL, search.index, 0);
    // CB_SETCURSEL does not send CBN_SELCHANGE by itself, so the plug-in would not learn of the
    // choice. The list's own parent gets it, because EnumChildWindows also finds lists nested in
    // other child windows. Being sent, not posted, it has been handled before OK is pressed.
    SendMessageA(GetParent(search.comboBox), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(search.comboBox), CBN_SELCHANGE), reinterpret_cast<LPARAM>(search.comboBox));
    return true;
}

// The message a click on OK sends; a hidden or inactive dialog takes it as well.
DialogOutcome ParamDialog::PressOk()
{
    // SendMessage returns only after the dialog has handled the click, so done_ can be tested at
    // once without a message loop. It is still false if the click never reached OnOk.
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDOK)));
    if (!done_) {
        error_ = "the parameter dialog did not take OK";
        return DialogOutcome::Failed;
    }
    return outcome_;
}

DialogOutcome ParamDialog::WaitForUser()
{
    ShowWindow(dialog_, SW_SHOW);
    SetForegroundWindow(dialog_);
    MSG message;
    // done_ is looked at only between messages, and GetMessage blocks while there are none; the
    // message that Finish posts wakes it.
    while (!done_) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) { // the quit request is for whoever runs the loop after us
            PostQuitMessage(static_cast<int>(message.wParam));
            return DialogOutcome::Cancelled;
        }
        if (got == -1)
            return DialogOutcome::Cancelled;
        // Gives keys their meaning in a modeless dialog: Tab moves on, Enter presses the default
        // button, Escape sends IDCANCEL. A message it has handled must not be dispatched again.
        if (!IsDialogMessageA(dialog_, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return outcome_;
}

void ParamDialog::ShowFor(unsigned milliseconds)
{
    ShowWindow(dialog_, SW_SHOW);
    const DWORD start = GetTickCount();
    MSG message;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) { // for whoever runs the loop after us
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Sleeps until a message arrives, 20 ms at most, so the loop neither spins nor misses its
        // end by long when nothing happens. The queue is emptied first, because this wait wakes
        // only for new input.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

INT_PTR CALLBACK ParamDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto *self = reinterpret_cast<ParamDialog *>(lParam);
        // CreateDialogIndirectParamA has not returned yet, so dialog_ is still null, and
        // FillFields needs it.
        self->dialog_ = dialog;
        self->FillFields();
        return TRUE;
    }
    auto *self = reinterpret_cast<ParamDialog *>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Some messages come before WM_INITDIALOG, when no pointer is stored yet; FALSE leaves them to
    // the default handling. Notifications from the plug-in's own controls pass through here too
    // and are left alone unless they are clicks with the identifier of OK or Cancel.
    if (self == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    if (LOWORD(wParam) == IDOK) {
        self->OnOk();
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) { // also the close box and Escape
        self->Finish(DialogOutcome::Cancelled);
        return TRUE;
    }
    return FALSE;
}

void ParamDialog::FillFields()
{
    // The starting value is not checked here; one outside its bounds is refused when OK is
    // pressed.
    for (const Field &field : fields_)
        SetDlgItemTextA(dialog_, field.id(), std::to_string(field.param.value).c_str());
}

// A user is told what is wrong and may correct it; a driving host stops.
void ParamDialog::OnOk()
{
    std::string error;
    const Field *wrong = ReadFields(error);
    if (wrong == nullptr) {
        Finish(DialogOutcome::Accepted);
    } else if (interactive_) {
        // done_ stays false, so WaitForUser carries on after the message box, with the focus on
        // the field to correct.
        MessageBoxA(dialog_, error.c_str(), "kelhost", MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(dialog_, wrong->id()));
    } else {
        error_ = error;
        Finish(DialogOutcome::Failed);
    }
}

// A click may come as a sent message, which the message loop handles
// without returning; a posted message lets it see that the dialog is done.
void ParamDialog::Finish(DialogOutcome outcome)
{
    // Only records the result; the window and the plug-in's controls live on until Close.
    done_ = true;
    outcome_ = outcome;
    PostMessageA(dialog_, WM_NULL, 0, 0);
}

// The field whose text is not a value within its bounds, or null when all are.
const Field *ParamDialog::ReadFields(std::string &error)
{
    // Gathered aside so that chosen_ changes only when every field has passed. The first wrong
    // field ends the check: for bounds 0 to 255, the text 300 gives "needs a whole number from 0
    // to 255, not '300'".
    std::vector<ParamValue> values;
    for (const Field &field : fields_) {
        const std::string text = WindowText(GetDlgItem(dialog_, field.id()));
        int32_t value = 0;
        const bool bounded = HasBounds(field.param);
        if (!ParseInt(text, value) || (bounded && (value < field.param.minimum || value > field.param.maximum))) {
            error = "'" + Label(field) + "' needs a whole number" +
                    (bounded ? " from " + RangeText(field.param) : std::string()) + ", not '" + text + "'";
            // Points into fields_, which does not change after the constructor, so the caller may
            // use it.
            return &field;
        }
        values.push_back({field.index, value});
    }
    chosen_ = values;
    return nullptr;
}

void ParamDialog::Close()
{
    // The hook goes first, while the plug-in's controls still exist. Clearing hooked_ and dialog_
    // makes a second call harmless, and after a failed Open there is nothing to undo.
    if (hooked_ && hooks_.dialogCloseProc != nullptr)
        hooks_.dialogCloseProc(0, 0);
    hooked_ = false;
    if (dialog_ != nullptr)
        DestroyWindow(dialog_);
    dialog_ = nullptr;
}

} // namespace

DialogOutcome RunParamDialog(const std::string &title, const kelParamBlock &hooks, const kelParamBlock &fields,
                             const DialogDriving &driving, std::vector<ParamValue> &chosen, std::string &error)
{
    // Every return below destroys this object, and with it come the close hook and the end of the
    // window.
    ParamDialog dialog(hooks, fields, driving.interactive, driving.owner);
    if (!dialog.Open(title, error))
        return DialogOutcome::Failed;
    if (!driving.chooseWord.empty() && !dialog.Choose(driving.chooseWord, error))
        return DialogOutcome::Failed;
    // Comes after Choose, so that whoever watches sees the list entry already selected.
    if (!driving.interactive && driving.showMilliseconds != 0)
        dialog.ShowFor(driving.showMilliseconds);
    const DialogOutcome outcome = driving.interactive ? dialog.WaitForUser() : dialog.PressOk();
    // Open and Choose write their reason straight to `error`; one found while pressing OK is kept
    // in the object and fetched here.
    if (outcome == DialogOutcome::Failed)
        error = dialog.error();
    chosen = dialog.chosen();
    return outcome;
}
