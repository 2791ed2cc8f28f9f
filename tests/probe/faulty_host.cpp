// A host of a few dozen lines that loads kelprobe.dll (the path is its one
// argument) and calls its filters and dialog hooks soundly, unless it is
// built with one KELPO_HOST_FAULT_<NAME> switch: then it commits exactly
// that fault, which the probe must report with its code. CMakeLists.txt
// lists the builds.
#include "kelpo_plugin.h"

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

void CALLBACK_CONVENTION OnProgress(int32_t, int32_t, const char *) {}
int32_t CALLBACK_CONVENTION OnCancel(void)
{
    return 0;
}

constexpr int kWidth = 9;
constexpr int kHeight = 7;

struct Probe {
    HMODULE module = nullptr;
    kelGetPluginHeaderProc pluginHeader = nullptr;
    kelGetFilterHeaderProc filterHeader = nullptr;

    const kelFilterHeader *Find(const char *id) const
    {
        for (uint32_t i = 0; i < pluginHeader()->filterCount; ++i)
            if (std::strcmp(filterHeader(i)->id, id) == 0)
                return filterHeader(i);
        std::fprintf(stderr, "faulty_host: the probe has no filter %s\n", id);
        ExitProcess(2);
    }
};

HBITMAP MakeImage()
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
#if defined(KELPO_HOST_FAULT_TOP_DOWN)
    // A negative height: the first row in memory is the top of the picture.
    info.bmiHeader.biHeight = -kHeight;
#else
    info.bmiHeader.biHeight = kHeight;
#endif
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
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

kelFilterContext MakeContext(HBITMAP image, const SelectionForms &selection)
{
    kelFilterContext context = {};
#if defined(KELPO_HOST_FAULT_SHORT_CONTEXT)
    context.size = 120;
#else
    context.size = sizeof(context);
#endif
    context.image = image;
    context.fileName = "faulty host.bmp";
    context.progressProc = reinterpret_cast<kelProgressProc>(OnProgress);
    context.cancelProc = reinterpret_cast<kelCancelProc>(OnCancel);
    context.pointCount = 4;
    context.points = selection.array;
    context.pointList = &selection.list;
    return context;
}

// The hooks on a plain window standing in for the dialog, then the filter
// with values for its parameters.
void RunParams(const kelFilterHeader &filter, kelFilterContext context)
{
    const kelParamBlock &own = *filter.paramBlock;
    const HWND dialog = CreateWindowExA(0, "STATIC", "dialog", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    own.dialogOpenProc(dialog, 0);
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
    probe.pluginHeader =
        reinterpret_cast<kelGetPluginHeaderProc>(reinterpret_cast<void *>(GetProcAddress(probe.module, "kelGetPluginHeader")));
    probe.filterHeader =
        reinterpret_cast<kelGetFilterHeaderProc>(reinterpret_cast<void *>(GetProcAddress(probe.module, "kelGetFilterHeader")));

    const SelectionForms selection;
    kelFilterContext context = MakeContext(MakeImage(), selection);
    probe.Find("PROBE_CONTEXT")->filterProc(&context);
    RunParams(*probe.Find("PROBE_PARAMS"), context);

    const HBITMAP before = context.image;
    probe.Find("PROBE_REPLACE")->filterProc(&context);
#if defined(KELPO_HOST_FAULT_DELETED_IMAGE)
    // The host keeps its own handle, which the filter deleted.
    context.image = before;
#endif
    probe.Find("PROBE_CONTEXT")->filterProc(&context);
    if (context.image != before)
        DeleteObject(context.image);
    FreeLibrary(probe.module);
    return 0;
}
