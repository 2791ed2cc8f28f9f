// A plug-in of one filter, "TEST_FILTER", whose run ends the way the image's
// file name says, so that one batch can mix outcomes file by file:
//   a name with "refuse"  returns 1 (the filter refuses the image);
//   a name with "cancel"  asks the cancel query, and returns once it is asked;
//   a name with "hang"    never returns;
//   a name with "crash"   writes through a null pointer;
//   a name with "exit"    ends the process with ExitProcess(0);
//   a name with "terminate" ends it with TerminateProcess(0) through a
//                         handle of its own from OpenProcess, not the
//                         pseudo-handle;
//   a name with "vanish"  ends the process through ntdll's NtTerminateProcess,
//                         found at run time, so that no import of its own
//                         shows it and the process ends without a word;
//   a name with "leak"    leaves 300 GDI objects and 300 MB of memory in use
//                         behind, and returns 0;
//   a name with "who"     shows a box "[process] ID" with its process's id,
//                         and returns 0;
//   any other name        returns 0 and leaves the picture as it is.
// Only the name after the last folder counts: the words may be in any
// folder's name.
#include "kelpo/kelpo_plugin.h"

#include <cstdio>
#include <cstring>

namespace {

bool NameHas(const char *path, const char *word)
{
    if (path == nullptr)
        return false;
    const char *name = path;
    for (const char *c = path; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    return std::strstr(name, word) != nullptr;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

// A modal dialog of the plug-in's own, which waits for a user until it is closed.
void ShowDialog()
{
    struct alignas(4) {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } layout = {{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 0, 0, 0, 0, 160, 60}, 0, 0, 0};
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &layout.dialog, nullptr, DialogProc, 0);
}

int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    const char *path = context->fileName;
    if (NameHas(path, "refuse"))
        return KEL_RESULT_FAILED;
    if (NameHas(path, "cancel") && context->cancelProc != nullptr)
        context->cancelProc();
    if (NameHas(path, "hang")) {
        for (;;)
            Sleep(1000);
    }
    if (NameHas(path, "crash"))
        *static_cast<volatile int *>(nullptr) = 1;
    if (NameHas(path, "exit"))
        ExitProcess(0);
    if (NameHas(path, "terminate")) {
        const HANDLE self = OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId());
        if (self != nullptr)
            TerminateProcess(self, 0);
        return KEL_RESULT_FAILED; // still running: a refusal, so that it shows
    }
    if (NameHas(path, "vanish")) {
        using Terminate = LONG(WINAPI *)(HANDLE, LONG);
        const auto terminate =
            reinterpret_cast<Terminate>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtTerminateProcess")));
        if (terminate != nullptr)
            terminate(reinterpret_cast<HANDLE>(-1), 0);
        return KEL_RESULT_FAILED; // still running: a refusal, so that it shows
    }
    if (NameHas(path, "leak")) {
        for (int i = 0; i < 300; ++i)
            CreateSolidBrush(RGB(i, 0, 0));
        const SIZE_T bytes = SIZE_T(300) << 20;
        void *memory = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (memory != nullptr)
            std::memset(memory, 1, bytes); // touched, so that every system counts it
    }
    if (NameHas(path, "dialog"))
        ShowDialog();
    if (NameHas(path, "who")) {
        char id[16];
        std::snprintf(id, sizeof(id), "%lu", GetCurrentProcessId());
        MessageBoxA(nullptr, id, "process", MB_OK);
    }
    return KEL_RESULT_DONE;
}

int32_t KEL_API TestAbout(int32_t, int32_t)
{
    return IDOK;
}

const kelPluginHeader g_pluginHeader = {sizeof(kelPluginHeader), 0, 0, 0, 1, "KELPO outcome test plug-in"};
const kelFilterHeader g_filterHeader = {sizeof(kelFilterHeader), "TEST_FILTER", "Outcome by file name", TestFilter,
                                        0, nullptr, TestAbout};

} // namespace

extern "C" {

const kelPluginHeader *KEL_API kelGetPluginHeader(void)
{
    return &g_pluginHeader;
}

const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index)
{
    return index == 0 ? &g_filterHeader : nullptr;
}

kelFilterProc KEL_API kelGetFilter(uint32_t index)
{
    return index == 0 ? TestFilter : nullptr;
}

} // extern "C"
