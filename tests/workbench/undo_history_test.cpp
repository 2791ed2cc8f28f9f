// The undo history's budget and order, and the copies it keeps, on real
// sections: the steps are told apart by the colour of their first pixel.
#include "picture/picture_copy.h"
#include "picture/undo_history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds small bitmap sections, marks each in its first byte, and follows those marks through
// UndoHistory and CopyPicture. The history tests record marked pictures and read the mark of the
// current one after undo or redo, which shows which step came back; the last test changes an
// original to prove its copy separate.
constexpr int kSide = 100; // 24-bit: 30000 bytes a picture

LoadedImage Picture(BYTE marker, int bitsPerPixel = 24)
{
    std::string error;
    RGBQUAD grey[256] = {};
    for (int i = 0; i < 256; ++i)
        grey[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    LoadedImage picture;
    picture.image = CreateSection(kSide, kSide, bitsPerPixel, nullptr, bitsPerPixel == 8 ? grey : nullptr,
                                  bitsPerPixel == 8 ? 256 : 0, error);
    SectionView view;
    EXPECT_TRUE(ViewSection(picture.image.get(), view)) << error;
    // In a 24-bit picture this byte is the first pixel's blue value, in an 8-bit one its index
    // into the colour table.
    view.pictureRow(0)[0] = marker;
    return picture;
}

int Marker(const LoadedImage &picture)
{
    SectionView view;
    // A marker is a byte, 0 to 255, so -1 makes the comparison fail for a picture that cannot be
    // viewed.
    if (!ViewSection(picture.image.get(), view))
        return -1;
    return view.pictureRow(0)[0];
}

TEST(UndoHistory, UndoAndRedoSwapTheCurrentPictureWithTheirSteps)
{
    UndoHistory history;
    // The recorded pictures are earlier states, oldest first, and 2 is the present one. The first
    // undo puts 1 in current and keeps 2 for redo; the second brings back 0.
    LoadedImage current = Picture(2);
    history.Record(Picture(0));
    history.Record(Picture(1));
    ASSERT_TRUE(history.Undo(current));
    EXPECT_EQ(Marker(current), 1);
    ASSERT_TRUE(history.Undo(current));
    EXPECT_EQ(Marker(current), 0);
    EXPECT_FALSE(history.Undo(current));
    EXPECT_EQ(Marker(current), 0) << "a refused undo changed the picture";
    ASSERT_TRUE(history.Redo(current));
    EXPECT_EQ(Marker(current), 1);
    ASSERT_TRUE(history.Redo(current));
    EXPECT_EQ(Marker(current), 2);
    EXPECT_FALSE(history.Redo(current));
}

TEST(UndoHistory, ANewStepDropsTheStepsThatRedoWouldReplay)
{
    UndoHistory history;
    LoadedImage current = Picture(1);
    history.Record(Picture(0));
    ASSERT_TRUE(history.Undo(current));
    // The undo left picture 1 waiting for redo; recording 5 must discard it.
    history.Record(Picture(5));
    EXPECT_EQ(history.redoSteps(), 0u);
    EXPECT_FALSE(history.Redo(current));
}

TEST(UndoHistory, TheOldestStepsAreDroppedToKeepWithinTheBudget)
{
    const uint64_t picture = PictureBytes(Picture(0));
    ASSERT_EQ(picture, 3u * kSide * kSide);
    // Room for three and a half pictures: 90000 + 15000 = 105000 bytes. A fourth would make
    // 120000, so the oldest goes, and five records leave 2, 3 and 4.
    UndoHistory history(3 * picture + picture / 2);
    for (BYTE marker = 0; marker < 5; ++marker)
        history.Record(Picture(marker));
    EXPECT_EQ(history.undoSteps(), 3u);
    EXPECT_EQ(history.bytes(), 3 * picture);
    LoadedImage current = Picture(9);
    for (int expected : {4, 3, 2}) {
        ASSERT_TRUE(history.Undo(current));
        EXPECT_EQ(Marker(current), expected);
    }
    EXPECT_FALSE(history.Undo(current)) << "steps 0 and 1 should have been dropped";
}

TEST(UndoHistory, APictureLargerThanTheBudgetIsNotKept)
{
    // A single picture takes 30000 bytes, so here even the newest step must be dropped.
    UndoHistory history(1000);
    history.Record(Picture(0));
    EXPECT_EQ(history.undoSteps(), 0u);
    EXPECT_EQ(history.bytes(), 0u);
}

TEST(PictureCopy, TheCopyHasThePixelsColoursAndPaletteAndIsItsOwn)
{
    for (int bits : {8, 24}) {
        SCOPED_TRACE(std::to_string(bits) + "-bit");
        LoadedImage original = Picture(77, bits);
        if (bits == 8) {
            LOGPALETTE palette = {0x300, 1, {{1, 2, 3, 0}}};
            original.palette.reset(CreatePalette(&palette));
        }
        LoadedImage copy;
        std::string error;
        ASSERT_TRUE(CopyPicture(original, copy, error)) << error;
        EXPECT_NE(copy.image.get(), original.image.get());
        SectionView from, to;
        ASSERT_TRUE(ViewSection(original.image.get(), from));
        ASSERT_TRUE(ViewSection(copy.image.get(), to));
        EXPECT_EQ(to.width, from.width);
        EXPECT_EQ(to.bitsPerPixel, from.bitsPerPixel);
        EXPECT_EQ(to.colors.size(), from.colors.size());
        EXPECT_EQ(Marker(copy), 77);
        // Different handles alone would not rule out shared pixel memory; writing to the original
        // after the copy does.
        from.pictureRow(0)[0] = 11;
        EXPECT_EQ(Marker(copy), 77) << "the copy shares the original's pixels";
        // Only the 8-bit original was given a palette, so the 24-bit copy must have none.
        EXPECT_EQ(copy.palette.get() != nullptr, bits == 8);
        if (bits == 8) {
            PALETTEENTRY entry = {};
            ASSERT_EQ(GetPaletteEntries(copy.palette.get(), 0, 1, &entry), 1u);
            EXPECT_EQ(entry.peRed, 1);
            EXPECT_EQ(entry.peBlue, 3);
        }
    }
}

} // namespace
