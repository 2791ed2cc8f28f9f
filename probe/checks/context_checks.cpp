/*
 * Tests the image, palette and file name of a context and reports each broken rule as a finding.
 * CheckImageAndPalette goes from the handle to the section to its layout, and returns early when a
 * step fails that the later ones build on. Wrong row spacing or row order does not end it, so one
 * image can give several findings.
 */
#include "probe/checks/context_checks.h"

#include "classlib/bitmap_error.h"
#include "classlib/section_order.h"
#include "kernels/section_description.h"
#include "probe/report/probe_report.h"
#include "win32/readable_memory.h"

#include <windows.h>

namespace {

constexpr size_t kLongestFileName = 32767;

void BadImage(const std::string &filter, const std::string &message)
{
    AddFinding(Severity::Error, ProbeCode::BadImage, filter, message);
}

void CheckPalette(const kelFilterContext &context, uint32_t bitsPerPixel, const std::string &filter)
{
    // Above 8 bits the pixels hold their own colours, so a palette is neither required nor looked
    // at.
    if (bitsPerPixel > 8)
        return;
    if (context.palette == nullptr)
        AddFinding(Severity::Error, ProbeCode::PaletteMissing, filter,
                   "an image of " + std::to_string(bitsPerPixel) + " bits came without a palette");
    else if (GetObjectType(context.palette) != OBJ_PAL)
        AddFinding(Severity::Error, ProbeCode::PaletteMissing, filter,
                   "the palette " + Hex(context.palette) + " of an image of " + std::to_string(bitsPerPixel) +
                       " bits is not a live palette");
}

} // namespace

void CheckImageAndPalette(const kelFilterContext &context, const std::string &filter)
{
    if (context.image == nullptr)
        return BadImage(filter, "no image (null)");
    // GetObjectType returns 0 for a handle that is no longer valid, so a deleted image is caught
    // here as well as an object of another kind.
    if (GetObjectType(context.image) != OBJ_BITMAP)
        return BadImage(filter, "the image " + Hex(context.image) + " is not a live bitmap");
    DIBSECTION section = {};
    // For a bitmap that is not a section, GetObjectA fills in only the smaller BITMAP part and
    // returns that size, so comparing the sizes tells the two kinds apart.
    if (GetObjectA(context.image, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBits == nullptr)
        return BadImage(filter, "the image " + Hex(context.image) + " is not a device-independent section");
    const uint32_t bits = section.dsBm.bmPlanes * section.dsBm.bmBitsPixel;
    // A row of 5 pixels at 24 bits holds 15 bytes, so its rows must lie 16 bytes apart.
    const uint32_t padded = DibStride(uint32_t(section.dsBm.bmWidth), bits);
    if (uint32_t(section.dsBm.bmWidthBytes) != padded)
        BadImage(filter, "rows are " + std::to_string(section.dsBm.bmWidthBytes) + " bytes apart, not " +
                             std::to_string(padded) + " (padded to 4 bytes)");
    try {
        if (DescribeSectionWithOrder(context.image).order == RowOrder::TopDown)
            BadImage(filter, "the image is top-down: its first row in memory is the top of the picture");
    } catch (const BitmapError &error) {
        // Only a warning, since an order that cannot be told is not proved wrong. The palette
        // check below still runs.
        AddFinding(Severity::Warning, ProbeCode::BadImage, filter,
                   std::string("the row order could not be told: ") + error.what());
    }
    CheckPalette(context, bits, filter);
}

void CheckFileName(const kelFilterContext &context, const std::string &filter)
{
    // A null name is accepted without a finding.
    if (context.fileName == nullptr || ReadTerminatedText(context.fileName, kLongestFileName))
        return;
    AddFinding(Severity::Error, ProbeCode::BadFileName, filter,
               "fileName " + Hex(context.fileName) + " is not readable up to a terminating zero within " +
                   std::to_string(kLongestFileName) + " characters");
}
