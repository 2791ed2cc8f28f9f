// A real dialog window of the test's own, the kind a host hands to a
// plug-in's dialog hooks: a modeless dialog of the system's dialog class,
// made from a template in memory, owned by the test program's module. Its
// dialog procedure can answer a chosen message with a chosen value, records
// the arguments of each arrival of that message, and can run a piece of the
// test while it handles it.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

class TestDialog {
public:
    TestDialog();
    ~TestDialog();
    TestDialog(const TestDialog &) = delete;
    TestDialog &operator=(const TestDialog &) = delete;

    HWND handle() const { return dialog_; }
    // Destroys the window now, as a host does when its dialog goes.
    void Destroy();

    struct Arrival {
        WPARAM wParam;
        LPARAM lParam;
    };
    // From now on the dialog procedure answers `message` with `answer`,
    // records each arrival and runs `during` (if any) while handling it.
    void Answer(UINT message, LRESULT answer, std::function<void()> during = nullptr);
    const std::vector<Arrival> &arrivals() const { return arrivals_; }

    // The first child window of class "ComboBox", or null.
    HWND ComboBox() const;
    // The number of child windows of class "ComboBox".
    int ComboBoxCount() const;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    HWND dialog_ = nullptr;
    UINT message_ = 0;
    LRESULT answer_ = 0;
    std::function<void()> during_;
    std::vector<Arrival> arrivals_;
};

// A message that a test sends to a dialog; no system code uses it.
constexpr UINT kTestMessage = WM_APP + 17;
