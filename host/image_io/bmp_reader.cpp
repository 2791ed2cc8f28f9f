#include "image_io/bmp_reader.h"

#include "image_io/resolution.h"
#include "image_io/section_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kBmpMagic = 0x4D42; // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kMaxHeaderSize = 124; // the V5 header
constexpr uint32_t kEmbeddedProfile = 0x4D424544; // 'MBED'

// The parts of any of the headers that reading needs.

struct BmpLayout {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0; // negative: top-down rows
    uint32_t bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    uint32_t colorsUsed = 0;
    int32_t pixelsPerMeter[2] = {}; // across, down; 0: not given
    uint32_t tableEntrySize = 4; // 3 in a core header's table
    DWORD masks[4] = {};         // red, green, blue, alpha
    bool masksInFile = false;    // bit-field masks after a 40-byte header
    uint32_t pixelOffset = 0;
    uint32_t profileOffset = 0; // from the header's start; with a size of 0, none
    uint32_t profileSize = 0;
};

template <typename T>
T Field(const unsigned char *bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

bool IsKnownHeaderSize(uint32_t size)
{
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool ReadLayout(const ImageSource &file, BmpLayout &layout, std::string &error)
{
    unsigned char bytes[kFileHeaderSize + kMaxHeaderSize] = {};
    if (file.size() < kFileHeaderSize + 4 || !file.ReadAt(0, bytes, kFileHeaderSize + 4) ||
        Field<uint16_t>(bytes, 0) != kBmpMagic) {
        error = "no BMP header";
        return false;
    }
    layout.pixelOffset = Field<uint32_t>(bytes, 10);
    layout.headerSize = Field<uint32_t>(bytes, kFileHeaderSize);
    if (!IsKnownHeaderSize(layout.headerSize)) {
        error = "unsupported header of " + std::to_string(layout.headerSize) + " bytes";
        return false;
    }
    if (!file.ReadAt(0, bytes, kFileHeaderSize + layout.headerSize)) {
        error = "the file ends inside its header";
        return false;
    }
    const unsigned char *header = bytes + kFileHeaderSize;
    if (layout.headerSize == kCoreHeaderSize) {
        layout.width = Field<uint16_t>(header, 4);
        layout.height = Field<uint16_t>(header, 6);
        layout.bits = Field<uint16_t>(header, 10);
        layout.tableEntrySize = 3;
        if (Field<uint16_t>(header, 8) != 1) {
            error = "more than one plane";
            return false;
        }
        return true;
    }
    layout.width = Field<int32_t>(header, 4);
    layout.height = Field<int32_t>(header, 8);
    layout.bits = Field<uint16_t>(header, 14);
    layout.compression = Field<uint32_t>(header, 16);
    layout.sizeImage = Field<uint32_t>(header, 20);
    layout.colorsUsed = Field<uint32_t>(header, 32);
    layout.pixelsPerMeter[0] = Field<int32_t>(header, 24);
    layout.pixelsPerMeter[1] = Field<int32_t>(header, 28);
    if (Field<uint16_t>(header, 12) != 1) {
        error = "more than one plane";
        return false;
    }
    if (layout.compression == BI_BITFIELDS) {
        // A 40-byte header is followed by the masks; the larger ones hold them.
        layout.masksInFile = layout.headerSize == 40;
        if (!layout.masksInFile) {
            std::memcpy(layout.masks, header + 40, 12);
        } else if (!file.ReadAt(kFileHeaderSize + 40, layout.masks, 12)) {
            error = "the file ends inside its colour masks";
            return false;
        }
    }
    if (layout.headerSize >= 56)
        layout.masks[3] = Field<uint32_t>(header, 52);
    if (layout.headerSize == kMaxHeaderSize && Field<uint32_t>(header, 56) == kEmbeddedProfile) {
        layout.profileOffset = Field<uint32_t>(header, 112);
        layout.profileSize = Field<uint32_t>(header, 116);
    }
    return true;
}

// The colour profile embedded in a V5 header's file; empty when there is
// none, or its place is outside the file, which then reads without it.
std::string ReadProfile(const ImageSource &file, const BmpLayout &layout)
{
    const uint64_t start = kFileHeaderSize + uint64_t(layout.profileOffset);
    if (layout.profileSize == 0 || start > file.size() || layout.profileSize > file.size() - start)
        return {};
    std::string profile(layout.profileSize, '\0');
    return file.ReadAt(start, profile.data(), profile.size()) ? profile : std::string();
}

bool IsSupportedCoding(const BmpLayout &layout)
{
    switch (layout.compression) {
    case BI_RGB:
        return layout.bits == 1 || layout.bits == 4 || layout.bits == 8 || layout.bits == 16 || layout.bits == 24 ||
               layout.bits == 32;
    case BI_RLE8:
        return layout.bits == 8 && layout.height > 0;
    case BI_RLE4:
        return layout.bits == 4 && layout.height > 0;
    case BI_BITFIELDS:
        return layout.bits == 16 || layout.bits == 32;
    }
    return false;
}

// A count above what the depth can index (300 at 8 bits) is read as the
// full table, as other readers do: the pixel data's own offset says where
// the pixels start.
uint32_t TableEntries(const BmpLayout &layout)
{
    if (layout.bits > 8)
        return 0;
    const uint32_t full = 1u << layout.bits;
    return layout.colorsUsed != 0 && layout.colorsUsed < full ? layout.colorsUsed : full;
}

// Where the headers, masks and colour table end: the pixel data starts there or later.
uint64_t HeadersEnd(const BmpLayout &layout)
{
    return kFileHeaderSize + layout.headerSize + (layout.masksInFile ? 12 : 0) +
           uint64_t(TableEntries(layout)) * layout.tableEntrySize;
}

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

bool CheckLayout(const BmpLayout &layout, uint64_t fileSize, std::string &error)
{
    const uint64_t rows = layout.height < 0 ? -layout.height : layout.height;
    if (!IsSupportedCoding(layout)) {
        error = "unsupported coding (" + std::to_string(layout.bits) + " bits per pixel, compression " +
                std::to_string(layout.compression) + ")";
        return false;
    }
    if (layout.width <= 0 || rows == 0 || layout.width > kMaxImageSide || rows > kMaxImageSide) {
        error = "width and height must be 1 to 65536 pixels";
        return false;
    }
    if (layout.compression == BI_BITFIELDS && (layout.masks[0] == 0 || layout.masks[1] == 0 || layout.masks[2] == 0)) {
        error = "its colour masks leave a channel empty (red " + Hex(layout.masks[0]) + ", green " +
                Hex(layout.masks[1]) + ", blue " + Hex(layout.masks[2]) + ")";
        return false;
    }
    if (layout.pixelOffset < HeadersEnd(layout)) {
        error = "its pixel data (at byte " + std::to_string(layout.pixelOffset) + ") overlaps its headers (which end at byte " +
                std::to_string(HeadersEnd(layout)) + ")";
        return false;
    }
    const bool compressed = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
    const uint64_t pixelBytes = compressed ? 2 : RowStride(layout.width, layout.bits) * rows;
    if (layout.pixelOffset > fileSize || pixelBytes > fileSize - layout.pixelOffset) {
        error = "its pixel data runs past the end of the file";
        return false;
    }
    return true;
}

std::vector<RGBQUAD> ReadColorTable(const ImageSource &file, const BmpLayout &layout, std::string &error)
{
    const uint32_t entries = TableEntries(layout);
    std::vector<unsigned char> raw(size_t(entries) * layout.tableEntrySize);
    std::vector<RGBQUAD> colors(entries);
    if (!file.ReadAt(HeadersEnd(layout) - raw.size(), raw.data(), raw.size())) {
        error = "the file ends inside its colour table";
        return {};
    }
    for (uint32_t i = 0; i < entries; ++i) {
        const unsigned char *entry = raw.data() + size_t(i) * layout.tableEntrySize;
        colors[i] = {entry[0], entry[1], entry[2], 0};
    }
    return colors;
}

// Sets pixel `x` of a memory row at 4 or 8 bits; pixels outside the row are dropped.
void PutIndex(const SectionView &view, uint64_t x, uint64_t row, unsigned index)
{
    if (x >= static_cast<uint64_t>(view.width) || row >= static_cast<uint64_t>(view.height))
        return;
    BYTE *line = view.memoryRow(static_cast<int>(row));
    if (view.bitsPerPixel == 8) {
        line[x] = static_cast<BYTE>(index);
        return;
    }
    BYTE &pair = line[x / 2];
    pair = (x % 2 == 0) ? static_cast<BYTE>((pair & 0x0F) | (index << 4)) : static_cast<BYTE>((pair & 0xF0) | (index & 0x0F));
}

// RLE8 and RLE4: pairs of (count, value) runs and escapes (end of line, end
// of picture, a move, a literal stretch padded to a whole 16-bit word).
bool DecodeRle(const std::vector<BYTE> &data, const SectionView &view, std::string &error)
{
    const bool nibbles = view.bitsPerPixel == 4;
    uint64_t x = 0;
    uint64_t row = 0;
    size_t at = 0;
    while (at + 1 < data.size()) {
        const unsigned count = data[at];
        const unsigned value = data[at + 1];
        at += 2;
        if (count != 0) {
            for (unsigned i = 0; i < count; ++i)
                PutIndex(view, x + i, row, nibbles ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            x += count;
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > data.size())
                break;
            x += data[at];
            row += data[at + 1];
            at += 2;
        } else {
            const size_t bytes = nibbles ? (value + 1) / 2 : value;
            if (at + bytes > data.size())
                break;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = data[at + (nibbles ? i / 2 : i)];
                PutIndex(view, x + i, row, nibbles ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            x += value;
            at += (bytes + 1) & ~size_t(1);
        }
    }
    if (at != data.size()) {
        error = "its compressed pixel data ends in the middle of a run";
        return false;
    }
    // No end-of-picture mark: whole when its runs reached the last pixel
    // (the mark alone is left out), cut short when rows are still to come.
    const uint64_t rows = static_cast<uint64_t>(view.height);
    if (row >= rows || (row + 1 == rows && x >= static_cast<uint64_t>(view.width)))
        return true;
    error = "its compressed pixel data ends at row " + std::to_string(row + 1) + " of " + std::to_string(rows) +
            ", with no end-of-picture mark";
    return false;
}

// A fresh section's pages are not yet in the process. A read straight into
// them makes the system bring each page in from inside the copy, which
// (measured under Wine, 192 MB) is slower than a write per page from here
// followed by the read. The section starts all zeros, so a zero changes
// nothing.
void BringInPages(BYTE *bits, uint64_t bytes)
{
    constexpr uint64_t kPageBytes = 4096;
    for (uint64_t at = 0; at < bytes; at += kPageBytes)
        bits[at] = 0;
}

bool ReadPixels(const ImageSource &file, const BmpLayout &layout, const SectionView &view, std::string &error)
{
    if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
        const uint64_t available = file.size() - layout.pixelOffset;
        const uint64_t size = layout.sizeImage != 0 && layout.sizeImage <= available ? layout.sizeImage : available;
        std::vector<BYTE> data(static_cast<size_t>(size));
        if (!file.ReadAt(layout.pixelOffset, data.data(), data.size())) {
            error = "cannot read its pixel data";
            return false;
        }
        return DecodeRle(data, view, error);
    }
    const uint64_t bytes = view.pixelBytes();
    BringInPages(view.bits, bytes);
    if (!file.ReadAt(layout.pixelOffset, view.bits, bytes)) {
        error = "cannot read its pixel data";
        return false;
    }
    if (layout.height < 0)
        ReverseRows(view); // the section is bottom-up
    return true;
}

bool IsStandardAlpha(const BmpLayout &layout)
{
    return layout.bits == 32 && layout.masks[3] == 0xFF000000u &&
           (layout.compression == BI_RGB ||
            (layout.masks[0] == 0x00FF0000u && layout.masks[1] == 0x0000FF00u && layout.masks[2] == 0x000000FFu));
}

// Bit fields with an alpha mask of another layout: 16-bit ARGB 1555 and
// 4444, 32-bit RGBA. A section has no alpha mask, so such a picture is
// widened to the usual 32-bit layout with its alpha.
bool HasOtherAlpha(const BmpLayout &layout)
{
    return layout.compression == BI_BITFIELDS && layout.masks[3] != 0 && !IsStandardAlpha(layout);
}

// One channel's bits of a pixel, scaled to 0-255 and rounded (a 1-bit
// alpha is 0 or 255), through a table for channels of up to 16 bits.
class Channel {
public:
    explicit Channel(DWORD mask) : mask_(mask)
    {
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift_;
        }
        top_ = mask;
        if (top_ <= 0xFFFF)
            for (uint64_t value = 0; value <= top_; ++value)
                table_.push_back(Scaled(value));
    }
    BYTE Of(uint32_t pixel) const
    {
        const uint64_t value = (pixel & mask_) >> shift_;
        return table_.empty() ? Scaled(value) : table_[static_cast<size_t>(value)];
    }

private:
    BYTE Scaled(uint64_t value) const { return static_cast<BYTE>((value * 255 + top_ / 2) / top_); }

    DWORD mask_;
    unsigned shift_ = 0;
    uint64_t top_ = 1;
    std::vector<BYTE> table_;
};

bool ReadWidenedWithAlpha(const ImageSource &file, const BmpLayout &layout, const SectionView &view,
                          std::string &error)
{
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]), alpha(layout.masks[3]);
    const uint64_t stride = RowStride(layout.width, layout.bits);
    const size_t pixelSize = layout.bits / 8;
    std::vector<BYTE> stored(static_cast<size_t>(stride));
    for (int row = 0; row < view.height; ++row) {
        if (!file.ReadAt(layout.pixelOffset + stride * row, stored.data(), stride)) {
            error = "cannot read its pixel data";
            return false;
        }
        // The section is bottom-up; a top-down file's first row is its top.
        BYTE *out = view.memoryRow(layout.height < 0 ? view.height - 1 - row : row);
        for (int x = 0; x < view.width; ++x, out += 4) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, stored.data() + x * pixelSize, pixelSize);
            out[0] = blue.Of(pixel);
            out[1] = green.Of(pixel);
            out[2] = red.Of(pixel);
            out[3] = alpha.Of(pixel);
        }
    }
    return true;
}

} // namespace

bool LoadBmp(const ImageSource &file, LoadedImage &loaded, std::string &error)
{
    const std::string &path = file.name();
    BmpLayout layout;
    std::vector<RGBQUAD> colors;
    if (!ReadLayout(file, layout, error) || !CheckLayout(layout, file.size(), error) ||
        ((colors = ReadColorTable(file, layout, error)).empty() && TableEntries(layout) != 0)) {
        error = "'" + path + "' is not a readable BMP image: " + error;
        return false;
    }
    const int rows = static_cast<int>(layout.height < 0 ? -layout.height : layout.height);
    const bool widened = HasOtherAlpha(layout);
    const bool alpha = widened || IsStandardAlpha(layout);
    // A 32-bit picture with the usual masks is kept as a plain section: its
    // alpha travels as the flag, since a section has no alpha mask.
    const bool bitFields = layout.compression == BI_BITFIELDS && !alpha;
    BitmapObject image = CreateSection(static_cast<int>(layout.width), rows, widened ? 32 : static_cast<int>(layout.bits),
                                       bitFields ? layout.masks : nullptr, colors.data(),
                                       static_cast<unsigned>(colors.size()), error);
    SectionView view;
    if (!image || !ViewSection(image.get(), view))
        return false;
    if (!(widened ? ReadWidenedWithAlpha(file, layout, view, error) : ReadPixels(file, layout, view, error))) {
        error = "'" + path + "' is not a readable BMP image: " + error;
        return false;
    }
    if (!TakeImage(std::move(image), colors, alpha, path, loaded, error))
        return false;
    if (layout.pixelsPerMeter[0] > 0 && layout.pixelsPerMeter[1] > 0) {
        loaded.metadata.dpiX = DpiOf(layout.pixelsPerMeter[0]);
        loaded.metadata.dpiY = DpiOf(layout.pixelsPerMeter[1]);
    }
    const std::string profile = ReadProfile(file, layout);
    if (!profile.empty())
        loaded.metadata.profiles.push_back(profile);
    return true;
}
