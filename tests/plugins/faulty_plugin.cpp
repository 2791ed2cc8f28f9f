// A plug-in of one filter, "TEST_FILTER", that paints nothing and returns 0,
// unless it is built with one KELPO_FAULT_<NAME> switch: then it commits
// exactly that fault, so that a host's handling of it can be tested. Each
// fault has one block below; CMakeLists.txt lists the builds.
#include "kelpo/kelpo_plugin.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

#if defined(KELPO_FAULT_CDECL)
// The C calling convention: the filter leaves its argument on the stack.
#define KELPO_FILTER_CONVENTION __cdecl
#else
#define KELPO_FILTER_CONVENTION KEL_API
#endif

int32_t KELPO_FILTER_CONVENTION TestFilter(kelFilterContext *context);

#if defined(KELPO_FAULT_SOUND_MODAL_ABOUT)
// Sound: an About box of its own, a modal dialog with an OK button, rather
// than a message box.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}
int32_t KEL_API TestAbout(int32_t, int32_t)
{
    struct alignas(4) {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } layout = {{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 0, 0, 0, 0, 160, 60}, 0, 0, 0};
    return static_cast<int32_t>(DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &layout.dialog, nullptr,
                                                        AboutDialogProc, 0));
}
#elif defined(KELPO_FAULT_MODELESS_ABOUT)
// Shows its About box as a modeless dialog and returns at once, leaving it
// open.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        DestroyWindow(dialog);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}
int32_t KEL_API TestAbout(int32_t, int32_t)
{
    struct alignas(4) {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } layout = {{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 0, 0, 0, 0, 160, 60}, 0, 0, 0};
    CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &layout.dialog, nullptr, AboutDialogProc, 0);
    return IDOK;
}
#elif !defined(KELPO_FAULT_NULL_ABOUT)
int32_t KEL_API TestAbout(int32_t, int32_t)
{
    return IDOK;
}
#endif

#if defined(KELPO_FAULT_SOUND_LONG_NAME)
// Sound: a name of 300 characters, which the interface allows.
const char kFilterName[] =
    "A test filter whose name goes on and on, as some authors write them, with what it does, how it does it, "
    "who wrote it, when, for which editors, on which pictures it works best, and what its parameters mean, so "
    "that a host that shows it whole needs a wide list; the interface puts no limit on its length, and this one "
    "is three hundred";
static_assert(sizeof(kFilterName) > 300, "a name longer than 300 characters");
#else
const char kFilterName[] = "Test filter";
#endif

#if defined(KELPO_FAULT_SHARED_RECORD)
// Two filters described through one record, refilled for each index.
constexpr uint32_t kFilterCount = 2;
#else
constexpr uint32_t kFilterCount = 1;
#endif

const kelPluginHeader g_pluginHeader = {sizeof(kelPluginHeader), 0, 0, 0, kFilterCount, "KELPO test plug-in"};
#if defined(KELPO_FAULT_NULL_ID)
// A descriptor without an id.
const char *const kFilterId = nullptr;
#elif defined(KELPO_FAULT_LOWER_CASE_ID)
// An id in lower case, which hosts expect in upper case words.
const char *const kFilterId = "test_filter";
#else
const char *const kFilterId = "TEST_FILTER";
#endif

// A filter of the wrong convention still has to go into the descriptor.
const kelFilterProc kFilterProc = reinterpret_cast<kelFilterProc>(TestFilter);

#if defined(KELPO_FAULT_PARAMS_UNCHECKED)
// One parameter, its strength, which the filter reads without asking
// whether the block has its array.
const kelParam kParams[] = {{0, KEL_PARAM_TYPE_INT32, 1, "Strength", 5, 0, 10}};
const kelParamBlock kParamBlock = {0, 1, kParams, nullptr, nullptr, 0};
const kelParamBlock *const kFilterParams = &kParamBlock;
#elif defined(KELPO_FAULT_SOUND_OPEN_PARAMS)
// Sound: a parameter without a label, and one whose minimum lies above its
// maximum, which the interface reads as "no bounds".
const kelParam kParams[] = {{0, KEL_PARAM_TYPE_INT32, 1, nullptr, 5, 0, 10},
                            {1, KEL_PARAM_TYPE_INT32, 1, "Unbounded", -7, 1, 0}};
const kelParamBlock kParamBlock = {0, 2, kParams, nullptr, nullptr, 0};
const kelParamBlock *const kFilterParams = &kParamBlock;
#elif defined(KELPO_FAULT_DIALOG_DESTROYED) || defined(KELPO_FAULT_DIALOG_SUBCLASS_SWALLOWS) || \
    defined(KELPO_FAULT_DIALOG_LEAKS_FONT) || defined(KELPO_FAULT_DIALOG_SWALLOWS_OK) ||                          \
    defined(KELPO_FAULT_DIALOG_CLOSE_PUTS_BACK_CLASS_PROC) || defined(KELPO_FAULT_SOUND_DIALOG_SUBCLASS)
#if defined(KELPO_FAULT_DIALOG_SWALLOWS_OK) || defined(KELPO_FAULT_DIALOG_CLOSE_PUTS_BACK_CLASS_PROC) ||           \
    defined(KELPO_FAULT_SOUND_DIALOG_SUBCLASS)
// A subclass of the host's dialog that passes messages on to the procedure
// it replaced and puts that one back as the dialog goes.
HWND g_dialog = nullptr;
WNDPROC g_replacedProc = nullptr;
LRESULT CALLBACK PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
#if defined(KELPO_FAULT_DIALOG_SWALLOWS_OK)
    // Takes OK as its own, to read its control, and forgets to pass it on.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        return 0;
#endif
    const WNDPROC replaced = g_replacedProc;
    if (message == WM_NCDESTROY)
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replaced));
    return CallWindowProcA(replaced, window, message, wParam, lParam);
}
int32_t KEL_API OpenDialog(HWND dialog, int32_t)
{
    g_dialog = dialog;
    g_replacedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PassOn)));
    return 0;
}
int32_t KEL_API CloseDialog(int32_t, int32_t)
{
#if defined(KELPO_FAULT_DIALOG_CLOSE_PUTS_BACK_CLASS_PROC)
    // Undoes its subclass with the dialog class's own procedure, dropping
    // whatever the host had put under it.
    SetWindowLongPtrA(g_dialog, GWLP_WNDPROC, static_cast<LONG_PTR>(GetClassLongPtrA(g_dialog, GCLP_WNDPROC)));
#endif
    return 0;
}
#elif defined(KELPO_FAULT_DIALOG_DESTROYED)
// Ends the host's dialog from the open hook.
int32_t KEL_API OpenDialog(HWND dialog, int32_t)
{
    DestroyWindow(dialog);
    return 0;
}
#elif defined(KELPO_FAULT_DIALOG_SUBCLASS_SWALLOWS)
// Subclasses the dialog and passes no message on.
LRESULT CALLBACK Swallow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_NCDESTROY || message == WM_DESTROY ? DefWindowProcA(window, message, wParam, lParam) : 0;
}
int32_t KEL_API OpenDialog(HWND dialog, int32_t)
{
    SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Swallow));
    return 0;
}
#else
// Makes a font for its control on every opening and never deletes it.
int32_t KEL_API OpenDialog(HWND, int32_t)
{
    LOGFONTA font = {};
    font.lfHeight = -12;
    CreateFontIndirectA(&font);
    return 0;
}
#endif
#if !defined(KELPO_FAULT_DIALOG_SWALLOWS_OK) && !defined(KELPO_FAULT_DIALOG_CLOSE_PUTS_BACK_CLASS_PROC) &&           \
    !defined(KELPO_FAULT_SOUND_DIALOG_SUBCLASS)
int32_t KEL_API CloseDialog(int32_t, int32_t)
{
    return 0;
}
#endif
const kelParamBlock kParamBlock = {0, 0, nullptr, OpenDialog, CloseDialog, 0};
const kelParamBlock *const kFilterParams = &kParamBlock;
#else
const kelParamBlock *const kFilterParams = nullptr;
#endif

#if defined(KELPO_FAULT_NULL_ABOUT)
// No About hook, which the interface says is never null.
const kelAboutProc kAboutProc = nullptr;
#else
const kelAboutProc kAboutProc = TestAbout;
#endif

#if defined(KELPO_FAULT_DESCRIPTOR_CHANGES) || defined(KELPO_FAULT_SHARED_RECORD) ||                                \
    defined(KELPO_FAULT_NAME_POINTER_CHANGES)
// A descriptor that the filter rewrites as it runs, or that
// kelGetFilterHeader refills for each index.
kelFilterHeader g_filterHeader = {sizeof(kelFilterHeader), kFilterId, kFilterName, kFilterProc, 0, kFilterParams,
                                  kAboutProc};
#else
const kelFilterHeader g_filterHeader = {sizeof(kelFilterHeader), kFilterId, kFilterName, kFilterProc, 0,
                                        kFilterParams, kAboutProc};
#endif

#if defined(KELPO_FAULT_CRASH)
// Writes through a null pointer on every run.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    *static_cast<volatile int *>(nullptr) = 1;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_CRASH_IF_NAMED)
// Crashes only on an image whose file name contains "crash", so that one
// file of a batch can fail while the others go through.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->fileName != nullptr && std::strstr(context->fileName, "crash") != nullptr)
        *static_cast<volatile int *>(nullptr) = 1;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_HANG)
// Never returns. First it sets the event "kelpo-filter-running-PID" (PID:
// its process's id) where a test made one, to learn that the host is inside
// the filter, however long a busy machine took to get there.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    char name[64];
    std::snprintf(name, sizeof(name), "kelpo-filter-running-%lu", GetCurrentProcessId());
    if (const HANDLE running = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(running);
        CloseHandle(running);
    }
    for (;;)
        Sleep(1000);
}
#elif defined(KELPO_FAULT_NO_DIB)
// Leaves a device-dependent bitmap, which has no pixel memory to read, in
// place of the host's section.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    DeleteObject(context->image);
    context->image = CreateBitmap(4, 4, 1, 1, nullptr);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_DEAD_HANDLE)
// Deletes the host's image and leaves the dead handle in the context.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    DeleteObject(context->image);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_WRITE_PAST_END) || defined(KELPO_FAULT_WRITE_BEFORE_START)
// One byte just past the last row in memory, or just before the first.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBits == nullptr)
        return KEL_RESULT_DONE;
    BYTE *pixels = static_cast<BYTE *>(image.bmBits);
#if defined(KELPO_FAULT_WRITE_PAST_END)
    pixels[size_t(image.bmWidthBytes) * image.bmHeight] = 0;
#else
    pixels[-1] = 0;
#endif
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_READ_PAST_POINTS)
// Reads the point after the last one it was given.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (context->points != nullptr)
        return static_cast<const volatile kelPoint *>(context->points)[context->pointCount].y == 12345;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_WRITE_POINTS)
// Clips the host's points in place, which it may only read.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (context->pointCount != 0 && context->points != nullptr)
        const_cast<kelPoint *>(context->points)[0].x = 0;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_WRITE_CONTEXT)
// Clears the selection's count in the host's context.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    context->pointCount = 0;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_CHATTY)
// No fault, but noise: half a line on standard output on every run.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    std::printf("{\"type\": \"finding\", unfinished ");
    std::fflush(stdout);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_IGNORE_SIZE)
// Works on any context, however short.
int32_t KEL_API TestFilter(kelFilterContext *)
{
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_LEAK_PALETTE)
// Makes a palette on every run and keeps it.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    LOGPALETTE palette = {0x300, 1, {{0, 0, 0, 0}}};
    CreatePalette(&palette);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_THROW)
// An exception leaves the filter.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    throw std::runtime_error("a fault in the test filter");
}
#elif defined(KELPO_FAULT_EXIT_PROCESS) || defined(KELPO_FAULT_TERMINATE_SELF) || defined(KELPO_FAULT_EXIT)
// Ends the process with status 0 from inside the filter, as if all went well.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
#if defined(KELPO_FAULT_EXIT_PROCESS)
    ExitProcess(0);
#elif defined(KELPO_FAULT_TERMINATE_SELF)
    TerminateProcess(GetCurrentProcess(), 0);
#else
    std::exit(0);
#endif
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_STACK_OVERFLOW)
// Recurses until the stack runs out, long before the depth could.
int32_t Recurse(int32_t depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth >= 0 ? Recurse(depth + 1) + frame[0] : 0;
}
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    return Recurse(0);
}
#elif defined(KELPO_FAULT_GO_ON_AFTER_CANCEL)
// Asks for a cancel on every row and goes on whatever the answer.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    GetObjectA(context->image, sizeof(image), &image);
    for (int32_t row = 0; row < image.bmHeight; ++row) {
        if (context->progressProc != nullptr)
            context->progressProc(row, image.bmHeight, "going on");
        if (context->cancelProc != nullptr)
            context->cancelProc();
    }
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_PROGRESS_ROWS_DONE) || defined(KELPO_FAULT_PROGRESS_TOTAL_CHANGES) ||                     \
    defined(KELPO_FAULT_PROGRESS_RESTARTS)
// Reports progress as a mistaken filter does: the rows done rather than the
// row about to be worked on (the last report is the total), or a second pass
// reported on its own scale, over the columns or over the rows again.
void Report(const kelFilterContext &context, int32_t position, int32_t total)
{
    if (context.progressProc != nullptr)
        context.progressProc(position, total, "working");
}
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    GetObjectA(context->image, sizeof(image), &image);
    for (int32_t row = 0; row < image.bmHeight; ++row) {
#if defined(KELPO_FAULT_PROGRESS_ROWS_DONE)
        Report(*context, row + 1, image.bmHeight);
#else
        Report(*context, row, image.bmHeight);
#endif
    }
#if defined(KELPO_FAULT_PROGRESS_TOTAL_CHANGES)
    for (int32_t column = 0; column < image.bmWidth; ++column)
        Report(*context, column, image.bmWidth);
#elif defined(KELPO_FAULT_PROGRESS_RESTARTS)
    for (int32_t row = 0; row < image.bmHeight; ++row)
        Report(*context, row, image.bmHeight);
#endif
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_PADDING_WRITTEN)
// Clears every pixel with rows taken as width x bytes per pixel apart, so
// that the rows run into the padding at the end of the rows before them.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBits == nullptr || image.bmBitsPixel < 8)
        return KEL_RESULT_DONE;
    const size_t rowBytes = size_t(image.bmWidth) * (image.bmBitsPixel / 8);
    std::memset(image.bmBits, 0, rowBytes * image.bmHeight);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_TOP_DOWN_IMAGE)
// Replaces the image by a copy of its size whose rows run top-down.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0)
        return KEL_RESULT_DONE;
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), image.bmWidth, -image.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP replacement = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (replacement == nullptr)
        return KEL_RESULT_FAILED;
    DeleteObject(context->image);
    context->image = replacement;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SELECTION_UPSIDE_DOWN)
// Clears the selected rows, taking row y of the selection as row y in
// memory, which in a bottom-up image is row height - 1 - y of the picture.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBits == nullptr || image.bmBitsPixel < 8)
        return KEL_RESULT_DONE;
    BYTE *pixels = static_cast<BYTE *>(image.bmBits);
    const size_t rowBytes = size_t(image.bmWidth) * (image.bmBitsPixel / 8);
    for (int32_t row = 0; row < image.bmHeight; ++row) {
        bool selected = context->pointCount == 0 || context->points == nullptr;
        for (uint32_t i = 0; i < context->pointCount && context->points != nullptr; ++i)
            selected = selected || context->points[i].y == row;
        if (selected)
            std::memset(pixels + size_t(row) * image.bmWidthBytes, 0, rowBytes);
    }
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_UNCHECKED_PROGRESS)
// Reports progress without looking whether the host passed a callback.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    context->progressProc(0, 1, "working");
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SLOW_PER_CALL)
// Takes 200 ms on every call, however small the picture.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    Sleep(200);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SLOW_PER_PIXEL)
// Takes 5 s per megapixel.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) != 0)
        Sleep(static_cast<DWORD>(uint64_t(image.bmWidth) * image.bmHeight * 5 / 1000));
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_CANCEL_EVERY_64_ROWS)
// Asks for a cancel every 64 rows, and goes on whatever the answer,
// reporting no progress.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBits == nullptr)
        return KEL_RESULT_DONE;
    for (int32_t row = 0; row < image.bmHeight; ++row) {
        if (row % 64 == 63 && context->cancelProc != nullptr)
            context->cancelProc();
        const size_t stride = (size_t(image.bmWidth) * image.bmBitsPixel + 31) / 32 * 4;
        std::memset(static_cast<BYTE *>(image.bmBits) + row * stride, 0, (image.bmWidth * image.bmBitsPixel + 7) / 8);
    }
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_RUNTIME_HEAP_LEAK)
// Allocates from the C runtime on every run, with malloc and with new, and
// never frees.
void *volatile g_lastBlock = nullptr;
int *volatile g_lastArray = nullptr;
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    g_lastBlock = std::malloc(100);
    g_lastArray = new int[25];
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_PARAMS_UNCHECKED)
volatile int32_t g_strength = 0;
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    const kelParamBlock *block = context->paramBlock;
    g_strength = block != nullptr && block->count > 0 ? block->params[0].value : 5;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_LIST_TO_CAPACITY)
// Walks the selection list up to its capacity, not its count.
volatile int32_t g_lastY = 0;
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    const TList *list = context->pointList;
    if (list == nullptr)
        return KEL_RESULT_DONE;
    for (int32_t i = 0; i < list->capacity; ++i)
        g_lastY = static_cast<const kelPoint *const *>(list->items)[i]->y;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_DELETES_LAST_RESULT)
// Hands back a new image at every run, deleting the host's as it should,
// but keeps the one it handed back last time and deletes that too at the
// next run, though the host owns it.
HBITMAP g_lastResult = nullptr;
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBitsPixel != 24)
        return KEL_RESULT_DONE;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.bmWidth;
    info.bmiHeader.biHeight = image.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    const HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (result == nullptr)
        return KEL_RESULT_FAILED;
    if (g_lastResult != nullptr)
        DeleteObject(g_lastResult);
    DeleteObject(context->image);
    context->image = result;
    g_lastResult = result;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_UNSET_RESULT)
// Sets its result only where it paints, 24 bits; at other depths it returns
// whatever its slot, at the far end of a large scratch area on its stack,
// held: deep in a stack that was never used so far, most often 0.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    volatile int32_t scratch[3000];
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) != 0 && image.bmBitsPixel == 24)
        scratch[0] = KEL_RESULT_DONE;
    return scratch[0];
}
#elif defined(KELPO_FAULT_HEAP_OVERRUN) || defined(KELPO_FAULT_DOUBLE_FREE)
// A row buffer of its own, 100 bytes: filled 8 bytes too far, or freed
// twice on the way out of the run. Kept in a volatile pointer, so that the
// compiler leaves the writes and the frees as written.
BYTE *volatile g_row = nullptr;
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    g_row = static_cast<BYTE *>(std::malloc(100));
    if (g_row == nullptr)
        return KEL_RESULT_FAILED;
#if defined(KELPO_FAULT_HEAP_OVERRUN)
    for (size_t i = 0; i < 108; ++i)
        g_row[i] = 0;
#else
    std::free(g_row);
#endif
    std::free(g_row);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SOUND_RUNTIME_BLOCKS)
// Sound: blocks the runtime makes itself (strdup's) freed through free, and
// blocks grown and shrunk through realloc, every one freed once.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    std::free(_strdup("a copy the runtime made"));
    char *grown = static_cast<char *>(std::realloc(nullptr, 10));
    if (grown != nullptr) {
        std::memset(grown, 1, 10);
        char *more = static_cast<char *>(std::realloc(grown, 5000));
        grown = more != nullptr ? more : grown;
    }
    std::free(std::realloc(grown, 3));
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_DIRECTION_FLAG_SET)
// Returns with the direction flag set, as a backwards copy in assembly that
// forgot its CLD would.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    asm volatile("std");
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_LOCALE_CHANGED)
// Switches the C runtime's locale to the user's and leaves it so.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    std::setlocale(LC_ALL, "");
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_THREAD_LEFT_RUNNING) || defined(KELPO_FAULT_CALLBACK_AFTER_RETURN)
// Reports progress from a thread of its own after returning: a moment
// later, or half a minute later, leaving the thread running.
#if defined(KELPO_FAULT_THREAD_LEFT_RUNNING)
constexpr DWORD kReportDelayMs = 30000;
#else
constexpr DWORD kReportDelayMs = 20;
#endif
DWORD WINAPI LateReport(void *callback)
{
    Sleep(kReportDelayMs);
    reinterpret_cast<kelProgressProc>(callback)(0, 1, "late");
    return 0;
}
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (context->progressProc != nullptr)
        CloseHandle(CreateThread(nullptr, 0, LateReport, reinterpret_cast<void *>(context->progressProc), 0, nullptr));
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_LATE_PIXEL_WRITE)
// Leaves the painting to a thread of its own, which clears the picture's
// first row 30 ms after the filter has returned and then ends.
struct LatePaint {
    BYTE *row;
    size_t bytes;
};
DWORD WINAPI PaintLate(void *job)
{
    const LatePaint paint = *static_cast<LatePaint *>(job);
    delete static_cast<LatePaint *>(job);
    Sleep(30);
    std::memset(paint.row, 0, paint.bytes);
    return 0;
}
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBits == nullptr)
        return KEL_RESULT_DONE;
    const size_t rowBytes = (size_t(image.bmWidth) * image.bmBitsPixel + 7) / 8;
    auto *job = new LatePaint{static_cast<BYTE *>(image.bmBits), rowBytes};
    CloseHandle(CreateThread(nullptr, 0, PaintLate, job, 0, nullptr));
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_THREAD_FROM_LOAD)
// The library entry starts a thread that never ends.
DWORD WINAPI Forever(void *)
{
    for (;;)
        Sleep(1000);
}
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    return context->size < KEL_MIN_CONTEXT_SIZE ? KEL_RESULT_FAILED : KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_STALE_CONTEXT)
// Keeps the context and looks at the previous one's size at the next run.
const volatile kelFilterContext *g_previous = nullptr;
volatile uint32_t g_previousSize = 0;
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (g_previous != nullptr)
        g_previousSize = g_previous->size;
    g_previous = context;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_DESCRIPTOR_CHANGES)
// Counts its runs in the descriptor's host-defined tag.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    ++g_filterHeader.tag;
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_PICTURE_ON_STACK)
// Copies the picture onto its stack, which holds a small one but not a
// large one.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBits == nullptr)
        return KEL_RESULT_DONE;
    const size_t bytes = size_t(image.bmWidthBytes) * image.bmHeight;
    volatile BYTE *copy = static_cast<BYTE *>(__builtin_alloca(bytes));
    for (size_t at = bytes; at-- > 0;)
        copy[at] = static_cast<const BYTE *>(image.bmBits)[at];
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SOUND_CACHE)
// Sound: a scratch bitmap made at the first run, kept for the next ones and
// deleted when the library unloads.
HBITMAP g_scratch = nullptr;
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (g_scratch == nullptr)
        g_scratch = CreateBitmap(8, 8, 1, 1, nullptr);
    return KEL_RESULT_DONE;
}
void FreeOnUnload()
{
    DeleteObject(g_scratch);
}
#elif defined(KELPO_FAULT_LEAK_EVERY_4TH)
// Keeps an event on every fourth run: a kernel object, which a host's
// checker can only count from one run to another, so a leak this sparse
// shows only as growth over many runs.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    static unsigned runs = 0;
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (++runs % 4 == 0)
        CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_REGISTRY_KEY_LEFT_OPEN)
// Reads its settings from a registry key opened at every run and never
// closed.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    HKEY settings = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &settings);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_FILE_LEFT_OPEN)
// Reads a table from a file beside it, opened (by its wide name) at every
// run and never closed.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    wchar_t path[MAX_PATH] = {};
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TestFilter), &self);
    GetModuleFileNameW(self, path, MAX_PATH);
    CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_TIMER_AFTER_UNLOAD) || defined(KELPO_FAULT_HOOK_AFTER_UNLOAD)
// Sets, at its first run, a timer of the thread (or a hook on the thread's
// window procedure calls) and never removes it: once the library unloads it
// calls into code that is gone.
#if defined(KELPO_FAULT_TIMER_AFTER_UNLOAD)
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {}
#else
LRESULT CALLBACK WatchCalls(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
#endif
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    static bool set = false;
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (!set) {
#if defined(KELPO_FAULT_TIMER_AFTER_UNLOAD)
        SetTimer(nullptr, 0, 10, Tick);
#else
        SetWindowsHookExA(WH_CALLWNDPROC, WatchCalls, nullptr, GetCurrentThreadId());
#endif
        set = true;
    }
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SOUND_SYSTEM_OBJECTS)
// Sound: a registry key, a timer of the thread and a hook in each run, each
// removed before the run returns, and a window class registered by the
// library entry and unregistered at the unload.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {}
LRESULT CALLBACK WatchCalls(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    HKEY settings = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &settings) == ERROR_SUCCESS)
        RegCloseKey(settings);
    KillTimer(nullptr, SetTimer(nullptr, 0, 10, Tick));
    UnhookWindowsHookEx(SetWindowsHookExA(WH_CALLWNDPROC, WatchCalls, nullptr, GetCurrentThreadId()));
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SOUND_THROW_CAUGHT)
// Sound: from its second call in a process on, each run throws a C++
// exception and catches it again inside the filter. The runtime makes what
// exceptions need once, at the first throw, and keeps it.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    static unsigned calls = 0;
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    if (++calls >= 2) {
        try {
            throw std::runtime_error("caught again below");
        } catch (const std::runtime_error &) {
        }
    }
    return KEL_RESULT_DONE;
}
#elif defined(KELPO_FAULT_SLOW_JUST_OVER) || defined(KELPO_FAULT_SLOW_JUST_UNDER)
// Takes the same time on every call, on either side of a host's limit for
// a small picture: 130 ms is slow, 60 ms is not. The margins are wide, as
// a loaded machine stretches sleeps; both stay far under a megapixel's limit.
int32_t KEL_API TestFilter(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
#if defined(KELPO_FAULT_SLOW_JUST_OVER)
    Sleep(130);
#else
    Sleep(60);
#endif
    return KEL_RESULT_DONE;
}
#else
int32_t KELPO_FILTER_CONVENTION TestFilter(kelFilterContext *context)
{
    return context->size < KEL_MIN_CONTEXT_SIZE ? KEL_RESULT_FAILED : KEL_RESULT_DONE;
}
#endif

#if defined(KELPO_FAULT_ENTRY_NAMED_MUTEX)
HANDLE g_instanceMutex = nullptr;
#endif
#if defined(KELPO_FAULT_CLASS_AFTER_UNLOAD) || defined(KELPO_FAULT_SOUND_SYSTEM_OBJECTS)
// A window class of the plug-in's own, whose procedure is in the library.
const char kClassName[] = "KelpoTestPluginPreview";
LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}
void RegisterPreviewClass(HINSTANCE module)
{
    WNDCLASSA type = {};
    type.lpfnWndProc = PreviewProc;
    type.hInstance = module;
    type.lpszClassName = kClassName;
    RegisterClassA(&type);
}
#endif
#if defined(KELPO_FAULT_ENTRY_LEAKS) || defined(KELPO_FAULT_SOUND_ENTRY_FREES)
// What the library entry makes at each load.
HBRUSH g_entryBrush = nullptr;
#if defined(KELPO_FAULT_ENTRY_LEAKS)
void *volatile g_entryBlock = nullptr;
#else
HANDLE g_entryEvent = nullptr;
#endif
#endif

#if defined(KELPO_FAULT_OTHER_FILTER)
// A procedure other than the descriptor's, for a kelGetFilter that disagrees.
int32_t KEL_API OtherFilter(kelFilterContext *)
{
    return KEL_RESULT_DONE;
}
#endif

} // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
#if defined(KELPO_FAULT_HANG_ON_LOAD)
    // Never returns from loading.
    if (reason == DLL_PROCESS_ATTACH) {
        for (;;)
            Sleep(1000);
    }
#elif defined(KELPO_FAULT_THREAD_FROM_LOAD)
    if (reason == DLL_PROCESS_ATTACH)
        CloseHandle(CreateThread(nullptr, 0, Forever, nullptr, 0, nullptr));
#elif defined(KELPO_FAULT_SOUND_CACHE)
    if (reason == DLL_PROCESS_DETACH)
        FreeOnUnload();
#elif defined(KELPO_FAULT_ENTRY_LEAKS)
    // Makes a brush and a heap block at every load and never frees them.
    if (reason == DLL_PROCESS_ATTACH) {
        g_entryBrush = CreateSolidBrush(RGB(255, 0, 0));
        g_entryBlock = std::malloc(64);
    }
#elif defined(KELPO_FAULT_CLASS_AFTER_UNLOAD)
    // Registers a window class at the load and leaves it at the unload.
    if (reason == DLL_PROCESS_ATTACH)
        RegisterPreviewClass(module);
#elif defined(KELPO_FAULT_SOUND_SYSTEM_OBJECTS)
    if (reason == DLL_PROCESS_ATTACH)
        RegisterPreviewClass(module);
    else if (reason == DLL_PROCESS_DETACH)
        UnregisterClassA(kClassName, module);
#elif defined(KELPO_FAULT_ENTRY_NAMED_MUTEX)
    // Opens a named mutex at every load, to tell whether another copy is
    // loaded, and never closes it.
    if (reason == DLL_PROCESS_ATTACH)
        g_instanceMutex = CreateMutexA(nullptr, FALSE, "KelpoTestPluginLoaded");
#elif defined(KELPO_FAULT_SOUND_ENTRY_FREES)
    // Sound: a brush and an event made at every load, deleted at the unload.
    if (reason == DLL_PROCESS_ATTACH) {
        g_entryBrush = CreateSolidBrush(RGB(255, 0, 0));
        g_entryEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    } else if (reason == DLL_PROCESS_DETACH) {
        DeleteObject(g_entryBrush);
        CloseHandle(g_entryEvent);
    }
#else
    (void)reason;
#endif
    (void)module;
    return TRUE;
}

extern "C" {

const kelPluginHeader *KEL_API kelGetPluginHeader(void)
{
    return &g_pluginHeader;
}

const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index)
{
#if defined(KELPO_FAULT_NAME_POINTER_CHANGES)
    // Writes the name afresh into one of two buffers at every call: the text
    // stays, its address does not.
    static char names[2][sizeof(kFilterName)];
    static unsigned turn = 0;
    turn ^= 1;
    std::memcpy(names[turn], kFilterName, sizeof(kFilterName));
    g_filterHeader.name = names[turn];
    return index == 0 ? &g_filterHeader : nullptr;
#elif defined(KELPO_FAULT_SHARED_RECORD)
    if (index >= kFilterCount)
        return nullptr;
    g_filterHeader.id = index == 0 ? "TEST_FILTER" : "TEST_FILTER_TWO";
    return &g_filterHeader;
#else
    return index == 0 ? &g_filterHeader : nullptr;
#endif
}

kelFilterProc KEL_API kelGetFilter(uint32_t index)
{
    if (index >= kFilterCount)
        return nullptr;
#if defined(KELPO_FAULT_NULL_FILTER)
    // Null, while the descriptor names a procedure.
    return nullptr;
#elif defined(KELPO_FAULT_OTHER_FILTER)
    // Not the descriptor's procedure.
    return OtherFilter;
#else
    return kFilterProc;
#endif
}

} // extern "C"
