// The bitmap object's view of a section: the shared description, with the
// row order found out for real.
#pragma once

#include "kernels/section_description.h"

#include <windows.h>

// Describes a section, top-down ones as such; throws BitmapError for a
// handle that is not one, or whose row order cannot be found.
SectionDescription DescribeSectionWithOrder(HBITMAP image);
