// A device-independent section whose pixel memory touches a no-access page,
// so that the plug-in's first byte outside the picture faults. The section
// is made over a file mapping of the checker's own (CreateDIBSection with a
// section handle and an offset), which decides where the pixels lie in the
// view that the system maps:
//
//   GuardSide::After   the offset puts the last pixel byte on the last byte
//                      of the view's last page; the view is never a whole
//                      number of allocation units, so the page after it is
//                      free address space, which faults on any access.
//   GuardSide::Before  the pixels start one page into the view, and that
//                      first page is made no-access.
//
// One section cannot have both: its pixel memory is a whole number of rows,
// rarely a whole number of pages. The checker runs each picture both ways.
#pragma once

#include "check/harness/guard_regions.h"
#include "win32/gdi_object.h"
#include "win32/kernel_handle.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

enum class GuardSide { After, Before };

struct SectionShape {
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
};

class GuardedSection {
public:
    // Null, with the reason in `error`, when the section cannot be made or
    // its guard cannot be confirmed. Pixels get `fill`; paletted depths a
    // grey colour table.
    static std::unique_ptr<GuardedSection> Create(SectionShape shape, GuardSide side, BYTE fill, std::string &error);
    ~GuardedSection();
    GuardedSection(const GuardedSection &) = delete;
    GuardedSection &operator=(const GuardedSection &) = delete;

    // The section; it stays the checker's until handed to a filter, after
    // which the ledger of that run says who owns it.
    HBITMAP handle() const { return image_.get(); }
    // Forget the handle: someone else deletes it (or already has).
    void Release() { image_.release(); }

    // The pixel memory as made; readable only while the section lives.
    const BYTE *pixels() const { return pixels_; }
    SectionShape shape() const { return shape_; }
    size_t stride() const { return stride_; }
    BYTE fill() const { return fill_; }

  private:
    GuardedSection() = default;
    // The section's pixel memory, or null with the reason in `error`.
    BYTE *MapWithGuard(const BITMAPINFO *info, uint32_t pixelBytes, GuardSide side, std::string &error);

    BYTE *pixels_ = nullptr;
    SectionShape shape_ = {};
    size_t stride_ = 0;
    BYTE fill_ = 0;
    KernelHandle mapping_;
    BitmapObject image_;
    void *reserved_ = nullptr;
    std::unique_ptr<GuardRegistration> before_;
    std::unique_ptr<GuardRegistration> after_;
};
