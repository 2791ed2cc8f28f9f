#include "check/harness/guarded_section.h"

#include "image_io/image_files.h"

#include <cstring>

namespace {

struct SectionInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

struct MemoryLayout {
    size_t page;
    size_t granularity;
};

MemoryLayout SystemLayout()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return {system.dwPageSize, system.dwAllocationGranularity};
}

size_t RoundUp(size_t value, size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

void Describe(SectionShape shape, SectionInfo &info)
{
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = shape.width;
    info.header.biHeight = shape.height; // bottom-up, as hosts of this interface hand images over
    info.header.biPlanes = 1;
    info.header.biBitCount = shape.bitsPerPixel;
    info.header.biCompression = BI_RGB;
    if (shape.bitsPerPixel > 8)
        return;
    const uint32_t colors = 1u << shape.bitsPerPixel;
    info.header.biClrUsed = colors;
    for (uint32_t i = 0; i < colors; ++i) {
        const BYTE grey = static_cast<BYTE>(i * 255 / (colors - 1));
        info.colors[i] = {grey, grey, grey, 0};
    }
}

// Any access to the page at `address` must fault: free or reserved address
// space, or a page that is committed without access.
bool IsInaccessible(const void *address)
{
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(address, &region, sizeof(region)) == 0)
        return true;
    return region.State != MEM_COMMIT || region.Protect == PAGE_NOACCESS || (region.Protect & PAGE_GUARD) != 0;
}

} // namespace

std::unique_ptr<GuardedSection> GuardedSection::Create(SectionShape shape, GuardSide side, BYTE fill,
                                                       std::string &error)
{
    SectionInfo info = {};
    Describe(shape, info);
    const uint32_t rowBytes = static_cast<uint32_t>(RowStride(shape.width, shape.bitsPerPixel));
    const uint32_t pixelBytes = rowBytes * uint32_t(shape.height);
    std::unique_ptr<GuardedSection> section(new GuardedSection());
    BYTE *pixels = section->MapWithGuard(reinterpret_cast<const BITMAPINFO *>(&info), pixelBytes, side, error);
    if (pixels == nullptr)
        return nullptr;
    std::memset(pixels, fill, pixelBytes);
    section->pixels_ = pixels;
    section->shape_ = shape;
    section->stride_ = rowBytes;
    section->fill_ = fill;
    return section;
}

BYTE *GuardedSection::MapWithGuard(const BITMAPINFO *info, uint32_t pixelBytes, GuardSide side, std::string &error)
{
    const MemoryLayout layout = SystemLayout();
    size_t offset = layout.page;
    if (side == GuardSide::After) {
        offset = RoundUp(pixelBytes, layout.page) - pixelBytes;
        // A view that fills its allocation units exactly could have a
        // neighbour right behind it; one page more leaves free space there.
        if ((offset + pixelBytes) % layout.granularity == 0)
            offset += layout.page;
    }
    const size_t mappingBytes = offset + pixelBytes;
    mapping_.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(mappingBytes), nullptr));
    void *bits = nullptr;
    if (mapping_)
        image_.reset(
            CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, mapping_.get(), static_cast<DWORD>(offset)));
    if (!image_ || bits == nullptr) {
        error = "cannot make a device-independent section over a file mapping (error " +
                std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    BYTE *pixels = static_cast<BYTE *>(bits);
    DWORD old = 0;
    if (side == GuardSide::Before && !VirtualProtect(pixels - layout.page, layout.page, PAGE_NOACCESS, &old)) {
        error = "cannot make the page before the pixels inaccessible";
        return nullptr;
    }
    BYTE *end = pixels + pixelBytes;
    // At the edge of an allocation unit the free space could be taken by the
    // next allocation; reserving it keeps it inaccessible for the run.
    if (reinterpret_cast<uintptr_t>(end) % layout.granularity == 0)
        reserved_ = VirtualAlloc(end, layout.granularity, MEM_RESERVE, PAGE_NOACCESS);
    // Whichever edge happens to touch an inaccessible page is a guard too, so
    // that a fault there is told apart from a crash whichever side was asked for.
    if (reinterpret_cast<uintptr_t>(pixels) % layout.page == 0 && IsInaccessible(pixels - layout.page))
        before_ = std::make_unique<GuardRegistration>(pixels - layout.page, layout.page, "the pixel memory", GuardPlace::BeforeObject,
                                                      pixels);
    if (reinterpret_cast<uintptr_t>(end) % layout.page == 0 && IsInaccessible(end))
        after_ = std::make_unique<GuardRegistration>(end, layout.page, "the pixel memory", GuardPlace::AfterObject,
                                                     end);
    if ((side == GuardSide::Before ? before_ : after_) == nullptr) {
        error = std::string("the page ") + (side == GuardSide::Before ? "before" : "after") +
                " the section's pixels is accessible";
        return nullptr;
    }
    return pixels;
}

GuardedSection::~GuardedSection()
{
    image_.reset();
    before_.reset();
    after_.reset();
    if (reserved_ != nullptr)
        VirtualFree(reserved_, 0, MEM_RELEASE);
}
