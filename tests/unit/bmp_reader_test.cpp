// The BMP reader (TBitmap::LoadFromBMP) and the picture record around it (TPicture::ReadData),
// on small files built here: row order, byte order, row padding, empty bitmaps, and a table of
// malformed records that it must refuse, each with its own message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "vcl/Graphics.h"

namespace {

using vcl::TColor;

// A 24-bit BMP file of the given pixels (top row first). A negative height stores the rows
// top-down. Fill bytes at the end of each row are 0xEE, so that reading them as pixels shows.
Bytes MakeBMP(int width, int height, const std::vector<TColor>& topFirst) {
  // The sign of the height only chooses the row order, so -2 and 2 both give two rows.
  const int rows = height < 0 ? -height : height;
  // Rounds a row up to a multiple of four bytes, as BMP requires: width 3 takes 9 bytes and is
  // stored in 12, width 5 takes 15 and is stored in 16, width 4 fills its 12 exactly.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  // The pixels follow a 14-byte file header and a 40-byte info header. Everything starts as 0xEE,
  // so header fields must all be written below, while row fill bytes keep that value.
  Bytes file(54 + stride * rows, 0xEE);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<std::uint32_t>(file.size()));
  Put32(file, 6, 0);
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<std::uint32_t>(width));
  // A negative height goes in as two's complement: -2 is stored as 0xFFFFFFFE, which the reader
  // must take back as signed.
  Put32(file, 22, static_cast<std::uint32_t>(height));
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 30, 0);
  Put32(file, 34, static_cast<std::uint32_t>(stride * rows));
  // The last four info header fields (resolution and palette counts) would otherwise still hold
  // 0xEE.
  for (std::size_t at = 38; at < 54; ++at) file[at] = 0;
  for (int y = 0; y < rows; ++y) {
    // Bottom-up files turn the rows over: with three rows, y = 0 is stored last, as row 2, and y =
    // 2 first, as row 0.
    const int stored = height > 0 ? rows - 1 - y : y;
    for (int x = 0; x < width; ++x) {
      const TColor c = topFirst[static_cast<std::size_t>(y) * width + x];
      // In a 3 by 2 bottom-up file, pixel 1,0 lies in stored row 1, at 54 + 12 + 3 = 69.
      const std::size_t at = 54 + stored * stride + 3 * static_cast<std::size_t>(x);
      file[at] = vcl::GetBValue(c);
      file[at + 1] = vcl::GetGValue(c);
      file[at + 2] = vcl::GetRValue(c);
    }
  }
  return file;
}

// The picture record of a bitmap file: class name, size, file.
Bytes Record(const Bytes& file, const std::string& className = "TBitmap") {
  // One length byte, the name, a four-byte size, then the file. For "TBitmap" and a 78-byte file
  // that is 1 + 7 + 4 + 78 = 90 bytes, with the size at offset 8 and the file at 12.
  Bytes record(1 + className.size() + 4 + file.size());
  // The length has a single byte, so a name must stay below 256 characters.
  record[0] = static_cast<std::uint8_t>(className.size());
  std::copy(className.begin(), className.end(), record.begin() + 1);
  Put32(record, 1 + className.size(), static_cast<std::uint32_t>(file.size()));
  std::copy(file.begin(), file.end(), record.begin() + 5 + className.size());
  return record;
}

// Distinct colours, none of them symmetric in red and blue, top row first.
std::vector<TColor> Distinct(int count) {
  std::vector<TColor> colours;
  for (int i = 0; i < count; ++i) {
    // Red wraps past 255 from i = 13 on (270 becomes 14), but it stays even while blue is always
    // 7, so the two never match. Green, 3 * i, keeps the colours apart for the counts used here,
    // 15 at most.
    colours.push_back(vcl::RGB(static_cast<std::uint8_t>(10 + 20 * i),
                               static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(7)));
  }
  return colours;
}

// The size is asserted first because a wrong one would make the pixel comparisons meaningless. A
// failed ASSERT leaves only this helper; the calling test goes on.
void ExpectPixels(const vcl::TBitmap& bmp, int width, int rows, const std::vector<TColor>& want) {
  ASSERT_EQ(bmp.Width(), width);
  ASSERT_EQ(bmp.Height(), rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(bmp.Canvas().Pixels(x, y), want[static_cast<std::size_t>(y) * width + x])
          << x << ", " << y;
    }
  }
}

// One image shape for the layout test. Name becomes part of the test's name, so GoogleTest needs
// it to be unique and made of letters, digits or underscores.
struct TLayout {
  const char* Name;
  int Width;
  int Height;  // negative: top-down
};

class PictureReaderLayout : public ::testing::TestWithParam<TLayout> {};

// Round trip through the whole path: distinct colours are written by MakeBMP in the stored order,
// wrapped by Record, read by the picture and compared in top-first order. A swapped row, a wrong
// stride or exchanged channels would each put a wrong colour somewhere.
TEST_P(PictureReaderLayout, ReadsEveryPixelInItsPlace) {
  const TLayout& layout = GetParam();
  const int rows = layout.Height < 0 ? -layout.Height : layout.Height;
  const auto colours = Distinct(layout.Width * rows);
  vcl::TPicture picture;
  picture.ReadData(Record(MakeBMP(layout.Width, layout.Height, colours)));
  ExpectPixels(picture.Bitmap(), layout.Width, rows, colours);
}

// Widths 3, 5 and 1 need three, one and one fill bytes a row, and width 4 needs none. Each of 3, 4
// and 5 comes in both row orders.
INSTANTIATE_TEST_SUITE_P(
    PictureReader, PictureReaderLayout,
    ::testing::Values(TLayout{"BottomUp3x2Padded", 3, 2}, TLayout{"TopDown3x2Padded", 3, -2},
                      TLayout{"BottomUp4x2Unpadded", 4, 2}, TLayout{"TopDown4x3Unpadded", 4, -3},
                      TLayout{"BottomUp5x3Padded", 5, 3}, TLayout{"TopDown5x3Padded", 5, -3},
                      TLayout{"BottomUp1x1", 1, 1}),
    [](const ::testing::TestParamInfo<TLayout>& info) { return std::string(info.param.Name); });

// MakeBMP and the reader could share the same mistake about row order and still agree, so this
// test writes the bytes at a fixed offset by hand.
TEST(PictureReader, BottomUpFileStoresTheBottomRowFirst) {
  // 3 by 2, bottom-up: the first row stored is y = 1.
  Bytes file = MakeBMP(3, 2, std::vector<TColor>(6, vcl::clWhite));
  file[54] = 0x00, file[55] = 0x00, file[56] = 0x80;  // stored row 0, x = 0: maroon
  vcl::TBitmap bmp;
  bmp.LoadFromBMP(file);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 1), vcl::clMaroon);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 0), vcl::clWhite);
}

TEST(PictureReader, TopDownFileStoresTheTopRowFirst) {
  Bytes file = MakeBMP(3, -2, std::vector<TColor>(6, vcl::clWhite));
  // The same three bytes as in the bottom-up test; only the sign of the height differs, and the
  // maroon pixel must move from y = 1 to y = 0.
  file[54] = 0x00, file[55] = 0x00, file[56] = 0x80;
  vcl::TBitmap bmp;
  bmp.LoadFromBMP(file);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 0), vcl::clMaroon);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 1), vcl::clWhite);
}

TEST(PictureReader, PixelBytesAreBlueGreenRed) {
  // The bytes 00 00 80 are maroon; a reader taking them as red, green, blue finds navy.
  const std::vector<TColor> colours = {vcl::clMaroon, vcl::clSilver, vcl::clBlack,
                                       vcl::RGB(1, 2, 3)};
  const Bytes file = MakeBMP(4, 1, colours);
  // Checks the builder's own bytes first, so that a matching channel swap in both builder and
  // reader cannot pass unnoticed.
  EXPECT_EQ(file[54], 0x00);
  EXPECT_EQ(file[55], 0x00);
  EXPECT_EQ(file[56], 0x80);
  vcl::TBitmap bmp;
  bmp.LoadFromBMP(file);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 0), vcl::RGB(128, 0, 0));
  EXPECT_NE(bmp.Canvas().Pixels(0, 0), vcl::RGB(0, 0, 128));
  EXPECT_EQ(bmp.Canvas().Pixels(3, 0), vcl::RGB(1, 2, 3));
}

// With either side 0 the file is just its 54 header bytes, and MakeBMP never indexes the empty
// colour list. The other side must still be reported as given, so 0 by 3 does not collapse to 0 by
// 0.
TEST(PictureReader, EmptyBitmapsAreRead) {
  for (const auto& [width, height] : std::array<std::pair<int, int>, 3>{{{0, 0}, {0, 3}, {3, 0}}}) {
    vcl::TBitmap bmp;
    bmp.LoadFromBMP(MakeBMP(width, height, {}));
    EXPECT_EQ(bmp.Width(), width);
    EXPECT_EQ(bmp.Height(), height);
  }
}

TEST(PictureReader, PixelsOutsideTheBitmapReadInvalid) {
  vcl::TBitmap bmp;
  bmp.LoadFromBMP(MakeBMP(3, 2, Distinct(6)));
  // For a 3 by 2 bitmap the valid range is x 0 to 2 and y 0 to 1, so these probe the first column
  // and row past the end, and one before the start.
  EXPECT_EQ(bmp.Canvas().Pixels(3, 0), vcl::CLR_INVALID);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 2), vcl::CLR_INVALID);
  EXPECT_EQ(bmp.Canvas().Pixels(-1, 0), vcl::CLR_INVALID);
}

TEST(PictureReader, CanvasReadsFollowResizesAndWrites) {
  // The canvas reads the bitmap's pixels in place; a new size moves them.
  vcl::TBitmap bmp;
  bmp.LoadFromBMP(MakeBMP(3, 2, Distinct(6)));
  bmp.SetSize(5, 4);
  // This point lay outside the old 3 by 2 bitmap; the area gained by growing must read black.
  EXPECT_EQ(bmp.Canvas().Pixels(4, 3), vcl::clBlack);
  EXPECT_EQ(bmp.Canvas().Pixels(5, 0), vcl::CLR_INVALID);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 4), vcl::CLR_INVALID);
  EXPECT_EQ(bmp.Canvas().Pixels(0, -1), vcl::CLR_INVALID);
  // The extreme negative value would catch an offset computed before the range check.
  EXPECT_EQ(bmp.Canvas().Pixels(INT_MIN, INT_MIN), vcl::CLR_INVALID);
  bmp.Canvas().SetPixels(4, 3, vcl::clMaroon);
  EXPECT_EQ(bmp.Canvas().Pixels(4, 3), vcl::clMaroon);
  // Nothing is left to read, so even 0,0 must be out of range and not reach the old pixels.
  bmp.SetSize(0, 0);
  EXPECT_EQ(bmp.Canvas().Pixels(0, 0), vcl::CLR_INVALID);
}

TEST(PictureReader, PictureKeepsItsBitmapWhenARecordIsRefused) {
  vcl::TPicture picture;
  const auto colours = Distinct(6);
  picture.ReadData(Record(MakeBMP(3, 2, colours)));
  Bytes bad = Record(MakeBMP(5, 3, Distinct(15)));
  // Offset 12 is the 'B' of the file's "BM", so the record header is still good and the refusal
  // comes from the bitmap reader. The refused image has another size, so a partial replacement
  // would show in ExpectPixels.
  bad[12] = 'X';
  EXPECT_THROW(picture.ReadData(bad), vcl::EInvalidGraphic);
  ExpectPixels(picture.Bitmap(), 3, 2, colours);
}

// A malformed record: how to break a good one (3 by 2, bottom-up, the record's file starting
// at offset 12), and a distinctive part of the message it must be refused with.
struct TMalformed {
  const char* Name;
  std::function<void(Bytes&)> Break;
  const char* Message;
};

constexpr std::size_t kFile = 12;  // where the bitmap file starts in a "TBitmap" record

// Cuts or extends the record and corrects both size fields, so that the size checks pass and the
// pixel array check is reached. Cutting 90 bytes to 89 makes both fields 77, leaving 23 pixel
// bytes where 24 are needed.
void Resize(Bytes& record, std::size_t size) {
  record.resize(size);
  Put32(record, 8, static_cast<std::uint32_t>(size - kFile));
  Put32(record, kFile + 2, static_cast<std::uint32_t>(size - kFile));
}

// clang-format off
const TMalformed kMalformed[] = {
    {"EmptyRecord",                 [](Bytes& r) { r.clear(); },                                             "record is empty"},
    {"RecordEndsInsideItsHeader",   [](Bytes& r) { r.resize(10); },                                          "ends inside its header"},
    {"WrongClassName",              [](Bytes& r) { r[1] = 'X'; },                                            "\"XBitmap\" is not TBitmap"},
    {"ShortClassName",              [](Bytes& r) { r.erase(r.begin() + 1); r[0] = 6; },                      "\"Bitmap\" is not TBitmap"},
    {"RecordSizeLargerThanData",    [](Bytes& r) { Put32(r, 8, 79); },                                       "gives its bitmap as 79 bytes, but 78 follow"},
    {"RecordSizeSmallerThanData",   [](Bytes& r) { Put32(r, 8, 77); },                                       "gives its bitmap as 77 bytes, but 78 follow"},
    {"FileTooShortForHeaders",      [](Bytes& r) { r.resize(kFile + 50); Put32(r, 8, 50); },                 "50 bytes, too short for its headers"},
    {"BadMagic",                    [](Bytes& r) { r[kFile + 1] = 'A'; },                                    "does not start with \"BM\""},
    {"LowerCaseMagic",              [](Bytes& r) { r[kFile] = 'b'; },                                        "does not start with \"BM\""},
    {"FileSizeFieldTooLarge",       [](Bytes& r) { Put32(r, kFile + 2, 79); },                               "size field says 79 bytes, but the file has 78"},
    {"FileSizeFieldZero",           [](Bytes& r) { Put32(r, kFile + 2, 0); },                                "size field says 0 bytes, but the file has 78"},
    {"CoreInfoHeader",              [](Bytes& r) { Put32(r, kFile + 14, 12); },                              "info header is 12 bytes, not 40"},
    {"V5InfoHeader",                [](Bytes& r) { Put32(r, kFile + 14, 124); },                             "info header is 124 bytes, not 40"},
    {"NegativeWidth",               [](Bytes& r) { Put32(r, kFile + 18, static_cast<std::uint32_t>(-3)); },  "width -3 is negative"},
    {"SmallestHeight",              [](Bytes& r) { Put32(r, kFile + 22, 0x80000000u); },                     "larger than 32767 pixels a side"},
    {"NoColumnsButManyRows",        [](Bytes& r) { Put32(r, kFile + 18, 0); Put32(r, kFile + 22, 100000); }, "size 0 by 100000 is larger than 32767 pixels a side"},
    {"ZeroPlanes",                  [](Bytes& r) { Put16(r, kFile + 26, 0); },                               "has 0 planes, not 1"},
    {"TwoPlanes",                   [](Bytes& r) { Put16(r, kFile + 26, 2); },                               "has 2 planes, not 1"},
    {"EightBitsPerPixel",           [](Bytes& r) { Put16(r, kFile + 28, 8); },                               "8 bits per pixel; only 24 are supported"},
    {"ThirtyTwoBitsPerPixel",       [](Bytes& r) { Put16(r, kFile + 28, 32); },                              "32 bits per pixel; only 24 are supported"},
    {"OneBitPerPixel",              [](Bytes& r) { Put16(r, kFile + 28, 1); },                               "1 bits per pixel; only 24 are supported"},
    {"RunLengthCompression",        [](Bytes& r) { Put32(r, kFile + 30, 1); },                               "compression 1 is not supported"},
    {"BitfieldsCompression",        [](Bytes& r) { Put32(r, kFile + 30, 3); },                               "compression 3 is not supported"},
    {"PixelOffsetInsideHeaders",    [](Bytes& r) { Put32(r, kFile + 10, 53); },                              "pixel array offset 53 lies outside"},
    {"PixelOffsetBeyondFile",       [](Bytes& r) { Put32(r, kFile + 10, 79); },                              "pixel array offset 79 lies outside"},
    {"PixelArrayTruncated",         [](Bytes& r) { Resize(r, r.size() - 1); },                               "pixel array is truncated: its rows take 24 bytes, but only 23 follow offset 54"},
    {"PixelArrayTruncatedByOffset", [](Bytes& r) { Put32(r, kFile + 10, 58); },                              "pixel array is truncated: its rows take 24 bytes, but only 20 follow offset 58"},
    {"TallerThanItsPixels",         [](Bytes& r) { Put32(r, kFile + 22, 3); },                               "pixel array is truncated: its rows take 36 bytes"},
    {"TopDownTallerThanItsPixels",  [](Bytes& r) { Put32(r, kFile + 22, static_cast<std::uint32_t>(-3)); },  "pixel array is truncated: its rows take 36 bytes"},
    {"WiderThanItsPixels",          [](Bytes& r) { Put32(r, kFile + 18, 5); },                               "pixel array is truncated: its rows take 32 bytes"},
    {"HugeWidth",                   [](Bytes& r) { Put32(r, kFile + 18, 0x7FFFFFFF); },                      "larger than 32767 pixels a side"},
    {"ImageSizeFieldTooSmall",      [](Bytes& r) { Put32(r, kFile + 34, 23); },                              "image size field says 23 bytes, less than the 24"},
};
// clang-format on

class PictureReaderRefuses : public ::testing::TestWithParam<TMalformed> {};

// Each case breaks a fresh copy of the good record, so cases cannot affect one another. An
// exception of another type is not caught here and fails the test.
TEST_P(PictureReaderRefuses, WithItsOwnMessage) {
  Bytes record = Record(MakeBMP(3, 2, Distinct(6)));
  // Guards the numbers in the table, which rest on a 78-byte file with two rows of 12 bytes. For
  // instance, three rows need 36 bytes, and width 5 needs 2 * 16 = 32.
  ASSERT_EQ(record.size(), kFile + 54 + 24);
  GetParam().Break(record);
  vcl::TPicture picture;
  try {
    picture.ReadData(record);
    FAIL() << "the record was read";
  } catch (const vcl::EInvalidGraphic& e) {
    // Looks for a part of the message, so the wording around it may change, but a refusal for a
    // different reason still fails.
    EXPECT_NE(std::string(e.what()).find(GetParam().Message), std::string::npos)
        << "message: " << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(PictureReader, PictureReaderRefuses, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<TMalformed>& info) {
                           // Names the case after its table row, so a failure shows which breakage
                           // was not refused properly; without this GoogleTest would number them.
                           return std::string(info.param.Name);
                         });

// Without this check, a fault in the shared starting record could be what gets refused, instead of
// the damage each case adds.
TEST(PictureReader, GoodRecordOfTheTableIsRead) {
  // The record that every malformed case starts from is itself fine.
  vcl::TPicture picture;
  EXPECT_NO_THROW(picture.ReadData(Record(MakeBMP(3, 2, Distinct(6)))));
  EXPECT_EQ(picture.Bitmap().Width(), 3);
}

}  // namespace
