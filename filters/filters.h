// The six filter procedures and the dialog hooks of the custom-controls
// example, as the plug-in's descriptor table hands them out.
#pragma once

#include "kelpo_plugin.h"

int32_t KEL_API PaintRedFilter(kelFilterContext *context);
int32_t KEL_API PaintColorFilter(kelFilterContext *context);
int32_t KEL_API NewPalettedImageFilter(kelFilterContext *context);
int32_t KEL_API CustomControlsFilter(kelFilterContext *context);
int32_t KEL_API Rotate90Filter(kelFilterContext *context);
int32_t KEL_API BitmapObjectFilter(kelFilterContext *context);

int32_t KEL_API OnDialogOpen(HWND dialog, int32_t unused);
int32_t KEL_API OnDialogClose(int32_t unused1, int32_t unused2);

// True when a context is too small to be read; every filter asks this first.
inline bool IsContextRefused(const kelFilterContext *context)
{
    return context->size < KEL_MIN_CONTEXT_SIZE;
}
