// A host of a few dozen lines that loads kelprobe.dll (the path is its one
// argument) and calls its filters and dialog hooks soundly, unless it is
// built with one KELPO_HOST_FAULT_<NAME> switch: then it commits exactly
// that fault, which the probe must report with its code. CMakeLists.txt
// lists the builds.
#include "kelpo/kelpo_plugin.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

#if defined(KELPO_HOST_FAULT_CDECL_CALLBACKS)
// Callbacks in the C convention: they leave their arguments to the caller.
#define CALLBACK_CONVENTION __cdecl
#else
#define CALLBACK_CONVENTION KEL_API
#endif

#if defined(KELPO_HOST_FAULT_OVERLAP)
// A filter that another thread starts while the probe is still inside a call.
kelFilterProc g_otherFilter = nullptr;
kelFilterContext *g_otherContext = nullptr;

void CALLBACK_CONVENTION OnProgress(int32_t, int32_t, const char *)
{
    if (g_otherFilter != nullptr)
        std::thread([] { g_otherFilter(g_otherContext); }).join();
}
#else
void CALLBACK_CONVENTION OnProgress(int32_t, int32_t, const char *) {}
#endif
int32_t CALLBACK_CONVENTION OnCancel(void)
{
#if defined(KELPO_HOST_FAULT_CANCEL_ANSWER)
    // Neither "go on" (0) nor "stop" (1).
    return 2;
#elif defined(KELPO_HOST_FAULT_CANCEL_MINUS_ONE)
    // TRUE as some languages write it, all bits set: still not 1.
    return -1;
#else
    return 0;
#endif
}

constexpr int kWidth = 9;
constexpr int kHeight = 7;

struct Probe {
    HMODULE module = nullptr;
    kelGetPluginHeaderProc pluginHeader = nullptr;
    kelGetFilterHeaderProc filterHeader = nullptr;

    const kelFilterHeader &Find(const char *id) const
    {
        for (uint32_t i = 0; i < pluginHeader()->filterCount; ++i)
            if (std::strcmp(filterHeader(i)->id, id) == 0)
                return *filterHeader(i);
        std::fprintf(stderr, "faulty_host: the probe has no filter %s\n", id);
        ExitProcess(2);
    }
    void Run(const char *id, kelFilterContext &context) const { Find(id).filterProc(&context); }
};

template <typename Proc>
Proc Export(HMODULE module, const char *name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// An 8-bit image with a grey colour table, and a palette of the same greys.
struct Picture {
    HBITMAP image = nullptr;
    HPALETTE palette = nullptr;
};

Picture MakePicture()
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info = {};
    struct {
        WORD version, count;
        PALETTEENTRY entries[256];
    } palette = {0x300, 256, {}};
    for (int i = 0; i < 256; ++i) {
        info.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        palette.entries[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    }
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = kWidth;
#if defined(KELPO_HOST_FAULT_TOP_DOWN)
    // A negative height: the first row in memory is the top of the picture.
    info.header.biHeight = -kHeight;
#else
    info.header.biHeight = kHeight;
#endif
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    void *bits = nullptr;
    Picture picture;
    picture.image =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
#if !defined(KELPO_HOST_FAULT_NO_PALETTE)
    picture.palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(&palette));
#endif
    return picture;
}

// The selection: columns 2 to 5 of row 1 and 3 to 6 of row 2, in both forms.
struct SelectionForms {
#if defined(KELPO_HOST_FAULT_UNSORTED_POINTS)
    // Row 2's points before row 1's in the array.
    kelPoint array[4] = {{3, 2}, {6, 2}, {2, 1}, {5, 1}};
#else
    kelPoint array[4] = {{2, 1}, {5, 1}, {3, 2}, {6, 2}};
#endif
#if defined(KELPO_HOST_FAULT_FORMS_DISAGREE)
    // The list's last point is another column than the array's.
    kelPoint listPoints[4] = {{2, 1}, {5, 1}, {3, 2}, {7, 2}};
#else
    kelPoint listPoints[4] = {{2, 1}, {5, 1}, {3, 2}, {6, 2}};
#endif
    kelPoint *items[4] = {&listPoints[0], &listPoints[1], &listPoints[2], &listPoints[3]};
    TList list = {nullptr, items, 4, 4};
};

// The file name; with the fault, the last bytes of a page that ends at a
// no-access one, without a terminating zero.
const char *FileName()
{
#if defined(KELPO_HOST_FAULT_UNTERMINATED_NAME)
    char *pages = static_cast<char *>(VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD was = 0;
    VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &was);
    std::memset(pages + 4096 - 16, 'a', 16);
    return pages + 4096 - 16;
#else
    return "faulty host.bmp";
#endif
}

kelFilterContext MakeContext(const Picture &picture, const SelectionForms &selection)
{
    kelFilterContext context = {};
#if defined(KELPO_HOST_FAULT_SHORT_CONTEXT)
    context.size = 120;
#else
    context.size = sizeof(context);
#endif
    context.image = picture.image;
    context.palette = picture.palette;
    context.fileName = FileName();
    context.progressProc = reinterpret_cast<kelProgressProc>(OnProgress);
    context.cancelProc = reinterpret_cast<kelCancelProc>(OnCancel);
    context.pointCount = 4;
    context.points = selection.array;
    context.pointList = &selection.list;
    return context;
}

#if defined(KELPO_HOST_FAULT_MOVES_CONTROLS)
BOOL CALLBACK MoveChild(HWND child, LPARAM)
{
    RECT place = {};
    GetWindowRect(child, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&place), 2);
    SetWindowPos(child, nullptr, place.left + 5, place.top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}
#endif

// The hooks on a plain window standing in for the dialog, then the filter
// with values for its parameters.
void RunParams(const kelFilterHeader &filter, kelFilterContext context)
{
    const kelParamBlock &own = *filter.paramBlock;
    const HWND dialog = CreateWindowExA(0, "STATIC", "dialog", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
#if defined(KELPO_HOST_FAULT_CLOSE_FIRST)
    // A close hook with no dialog opened before it.
    own.dialogCloseProc(0, 0);
#endif
    own.dialogOpenProc(dialog, 0);
#if defined(KELPO_HOST_FAULT_MOVES_CONTROLS)
    // Lays the dialog out again, plug-in's controls and all.
    EnumChildWindows(dialog, MoveChild, 0);
#endif
#if defined(KELPO_HOST_FAULT_SECOND_THREAD)
    // Closed from another thread than the one that made the dialog.
    std::thread([&own] { own.dialogCloseProc(0, 0); }).join();
#else
    own.dialogCloseProc(0, 0);
#endif
    DestroyWindow(dialog);

    std::vector<kelParam> values(own.params, own.params + own.count);
#if defined(KELPO_HOST_FAULT_OUT_OF_RANGE)
    values[0].value = values[0].maximum + 1;
#endif
    kelParamBlock block = own;
    block.params = values.data();
    context.paramBlock = &block;
    filter.filterProc(&context);
}

// PROBE_REPLACE, then the next call with what the host then holds.
void RunReplace(const Probe &probe, kelFilterContext &context)
{
#if defined(KELPO_HOST_FAULT_DELETED_IMAGE)
    // The host keeps its own handle, which the filter deleted.
    const HBITMAP before = context.image;
    probe.Run("PROBE_REPLACE", context);
    context.image = before;
#elif defined(KELPO_HOST_FAULT_DROPS_REPLACEMENT)
    // The host throws the new image away and goes on with another.
    probe.Run("PROBE_REPLACE", context);
    DeleteObject(context.image);
    context.image = MakePicture().image;
#else
    probe.Run("PROBE_REPLACE", context);
#endif
    probe.Run("PROBE_CONTEXT", context);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: faulty_host PROBE.dll\n");
        return 2;
    }
    Probe probe;
    probe.module = LoadLibraryA(argv[1]);
    if (probe.module == nullptr)
        return 2;
    probe.pluginHeader = Export<kelGetPluginHeaderProc>(probe.module, "kelGetPluginHeader");
    probe.filterHeader = Export<kelGetFilterHeaderProc>(probe.module, "kelGetFilterHeader");

    // What is made here lives until the process ends, which is soon.
    const SelectionForms selection;
    kelFilterContext context = MakeContext(MakePicture(), selection);
#if defined(KELPO_HOST_FAULT_OVERLAP)
    kelFilterContext other = context;
    g_otherFilter = probe.Find("PROBE_REFUSE").filterProc;
    g_otherContext = &other;
#endif
    probe.Run("PROBE_CONTEXT", context);
#if defined(KELPO_HOST_FAULT_DIES)
    // Gone at once, as a crash ends a host: the plug-in is never unloaded.
    TerminateProcess(GetCurrentProcess(), 3);
#endif
    RunParams(probe.Find("PROBE_PARAMS"), context);
    probe.Run("PROBE_CANCEL", context);
    probe.Run("PROBE_REFUSE", context);
    RunReplace(probe, context);
    FreeLibrary(probe.module);
    return 0;
}
