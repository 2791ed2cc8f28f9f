// A plug-in of one filter, "PAINT_DEPENDENCY_COLOUR", that takes its colour
// from a DLL shipped beside it (colour_source.cpp) and paints every pixel of
// a 24-bit image with it: the output shows which copy of that DLL was loaded.
// It imports the DLL, or, built with KELPO_LOAD_AT_RUN_TIME, loads it by its
// bare name while the filter runs, as some plug-ins do; black then means it
// was found nowhere.
#include "kelpo/kelpo_plugin.h"

#if !defined(KELPO_LOAD_AT_RUN_TIME)
extern "C" __declspec(dllimport) COLORREF WINAPI ColourFromDependency();
#endif

namespace {

#if defined(KELPO_LOAD_AT_RUN_TIME)
COLORREF ColourFromDependency()
{
    using ColourProc = COLORREF(WINAPI *)();
    const HMODULE source = LoadLibraryA("kelpo_colour_source.dll");
    if (source == nullptr)
        return RGB(0, 0, 0);
    const auto colour = reinterpret_cast<ColourProc>(
        reinterpret_cast<void *>(GetProcAddress(source, "ColourFromDependency@0")));
    const COLORREF result = colour != nullptr ? colour() : RGB(0, 0, 0);
    FreeLibrary(source);
    return result;
}
#endif

int32_t KEL_API PaintDependencyColour(kelFilterContext *context)
{
    if (context->size < KEL_MIN_CONTEXT_SIZE)
        return KEL_RESULT_FAILED;
    BITMAP image = {};
    if (GetObjectA(context->image, sizeof(image), &image) != sizeof(image) || image.bmBits == nullptr ||
        image.bmBitsPixel != 24)
        return KEL_RESULT_FAILED;
    const COLORREF colour = ColourFromDependency();
    for (LONG row = 0; row < image.bmHeight; ++row) {
        BYTE *pixel = static_cast<BYTE *>(image.bmBits) + row * image.bmWidthBytes;
        for (LONG column = 0; column < image.bmWidth; ++column, pixel += 3) {
            pixel[0] = GetBValue(colour);
            pixel[1] = GetGValue(colour);
            pixel[2] = GetRValue(colour);
        }
    }
    return KEL_RESULT_DONE;
}

int32_t KEL_API DependentAbout(int32_t, int32_t)
{
    return IDOK;
}

const kelPluginHeader g_pluginHeader = {sizeof(kelPluginHeader), 0, 0, 0, 1, "KELPO dependent test plug-in"};
const kelFilterHeader g_filterHeader = {sizeof(kelFilterHeader), "PAINT_DEPENDENCY_COLOUR", "Paint the dependency's colour",
                                        PaintDependencyColour, 0, nullptr, DependentAbout};

} // namespace

extern "C" {

const kelPluginHeader *KEL_API kelGetPluginHeader()
{
    return &g_pluginHeader;
}

const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index)
{
    return index == 0 ? &g_filterHeader : nullptr;
}

kelFilterProc KEL_API kelGetFilter(uint32_t index)
{
    return index == 0 ? g_filterHeader.filterProc : nullptr;
}

} // extern "C"
