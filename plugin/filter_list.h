// The plug-in's filters in index order: the one list that says which
// filters there are and how many. Each entry names the descriptor that ends
// that filter's own file; adding a filter is writing its file, adding its
// line here and writing its test in tests/filters/.
#pragma once

#define KELPO_FILTER_LIST(FILTER)      \
    FILTER(g_paintRedFilter)           \
    FILTER(g_paintColorFilter)         \
    FILTER(g_newPalettedImageFilter)   \
    FILTER(g_customControlsFilter)     \
    FILTER(g_rotate90Filter)           \
    FILTER(g_bitmapObjectFilter)
