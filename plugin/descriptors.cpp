// The plug-in's whole self-description: constant records at fixed addresses,
// handed out by the entry points, never written.
#include "descriptors.h"

#include "about.h"
#include "filters.h"

namespace {

const kelParam g_colorParam = {1000, KEL_PARAM_TYPE_INT32, 1, "Color Value:", 255, 0, 255};

const kelParamBlock g_colorParamBlock = {1, 1, &g_colorParam, nullptr, nullptr, 0};

// A count of 1 with no descriptor array is how hosts have always received
// this block; nothing in the plug-in reads a descriptor through it.
const kelParamBlock g_controlsParamBlock = {1, 1, nullptr, OnDialogOpen, OnDialogClose, 0};

} // namespace

const kelPluginHeader g_pluginHeader = {
    sizeof(kelPluginHeader), 5, 0, 1, kFilterCount, "KELPO Filter Example (GRANITE)"};

const kelFilterHeader g_filterHeaders[kFilterCount] = {
    {sizeof(kelFilterHeader), "EXMPL_RAINT_RED", "24bpp Image - Paint in red", PaintRedFilter, 0, nullptr,
     AboutPlugin},
    {sizeof(kelFilterHeader), "EXMPL_RAINT_COLOR", "Gray Image - Paint in Color", PaintColorFilter, 888,
     &g_colorParamBlock, AboutPlugin},
    {sizeof(kelFilterHeader), "EXMPL_NEW_PAL_IMG", "8bpp - New paletted image", NewPalettedImageFilter, 0, nullptr,
     AboutPlugin},
    {sizeof(kelFilterHeader), "EXMPL_CREATE_CNTRL", "Create custom controls", CustomControlsFilter, 0,
     &g_controlsParamBlock, AboutPlugin},
    {sizeof(kelFilterHeader), "EXMPL_ROT_90_DEG", "Rotate image by 90 degrees", Rotate90Filter, 0, nullptr,
     AboutPlugin},
    {sizeof(kelFilterHeader), "EXMPL_VCL_TBITMAP", "VCL TBitmap Example", BitmapObjectFilter, 0, nullptr,
     AboutPlugin},
};
