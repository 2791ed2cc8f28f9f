/*
 * Paints a starting picture whose pixel values follow from their positions.
 */
#include "tests/support/painted_columns.h"

#include "tests/support/test_section.h"

#include <stdexcept>

void FillDistinct(TestSection &image)
{
    if (image.bitsPerPixel() != 8 && image.bitsPerPixel() != 24)
        throw std::logic_error("FillDistinct knows 8- and 24-bit pictures only");
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Rows start 20 apart, so indices stay distinct up to 20 columns: pixel (3, 2) gets 1
            // + 3 + 40 = 44.
            if (image.bitsPerPixel() == 8)
                *image.pixel(x, y) = BYTE(1 + x + 20 * y);
            else
                WriteBgr(image.pixel(x, y), {BYTE(10 + x), BYTE(20 + 7 * y + x), BYTE(30 + y)});
        }
}
