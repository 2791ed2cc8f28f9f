#include "pixel_paint.h"

void PaintPixelsRed(BYTE *pixel, size_t count)
{
    for (BYTE *end = pixel + 3 * count; pixel != end; pixel += 3) {
        pixel[0] = 0;
        pixel[2] = 255;
    }
}
