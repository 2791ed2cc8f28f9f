#include "picture/picture_copy.h"

#include <cstring>
#include <vector>

namespace {

PaletteObject CopyPalette(HPALETTE source)
{
    if (source == nullptr)
        return PaletteObject();
    const UINT count = GetPaletteEntries(source, 0, 0, nullptr);
    // LOGPALETTE already contains one entry, so 256 colours take 8 + 1024 bytes here, one entry
    // more than needed.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count > 0 ? count : 1));
    auto *palette = reinterpret_cast<LOGPALETTE *>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(count);
    GetPaletteEntries(source, 0, count, palette->palPalEntry);
    return PaletteObject(CreatePalette(palette));
}

} // namespace

bool CopyPicture(const LoadedImage &source, LoadedImage &copy, std::string &error)
{
    SectionView from;
    if (!ViewSection(source.image.get(), from)) {
        error = "the picture is no device-independent image";
        return false;
    }
    BitmapObject image = CreateSection(from.width, from.height, from.bitsPerPixel, from.bitFields ? from.masks : nullptr,
                                       from.colors.data(), static_cast<unsigned>(from.colors.size()), error);
    SectionView to;
    if (!image || !ViewSection(image.get(), to))
        return false;
    for (int row = 0; row < from.height; ++row)
        std::memcpy(to.pictureRow(row), from.pictureRow(row), from.stride);
    PaletteObject palette = CopyPalette(source.palette.get());
    // A null copy also means the source had no palette, so it counts as a failure only when there
    // was one to copy.
    if (source.palette && !palette) {
        error = "cannot copy the picture's palette";
        return false;
    }
    copy.image = std::move(image);
    copy.palette = std::move(palette);
    copy.alpha = source.alpha;
    return true;
}

uint64_t PictureBytes(const LoadedImage &picture)
{
    SectionView view;
    // A picture without a section counts as 0 bytes, so it takes nothing from the undo budget.
    if (!ViewSection(picture.image.get(), view))
        return 0;
    const uint64_t paletteBytes = picture.palette ? GetPaletteEntries(picture.palette.get(), 0, 0, nullptr) * 4u : 0;
    return view.pixelBytes() + view.colors.size() * sizeof(RGBQUAD) + paletteBytes;
}
