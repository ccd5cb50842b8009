// The icon reader (TIcon::FromICO) on small files built here: every pixel and mask bit in its
// place for sizes that need row padding, and a table of malformed files that it must refuse,
// each with its own message. The real icon, res/toadstool.ico, is tested in
// resources_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Bytes.h"
#include "vcl/Graphics.h"

namespace {

// The colour of palette entry `i`, 0xRRGGBB; no two alike, none symmetric in red and blue.
std::uint32_t PaletteColour(int i) {
  // For 0 to 15 each channel stays within a byte. Entry 1 is 0x10E107 and entry 15 is 0xF00F69, so
  // swapped channels or a wrong index give a different colour.
  return static_cast<std::uint32_t>(0x10 * i) << 16 |
         static_cast<std::uint32_t>(0xF0 - 0x0F * i) << 8 | static_cast<std::uint32_t>(7 * i);
}
int IndexAt(int x, int y) {
  // Neighbours differ both across and down: row 0 starts 0, 1, 2 and row 1 starts 3, 4, 5. Swapped
  // halves of a byte or rows in the wrong order therefore show.
  return (x + 3 * y) % 16;
}
bool TransparentAt(int x, int y) {
  // Diagonal stripes, so the mask is not the same in each row. In the 3 by 2 image the transparent
  // pixels are (0, 0) and (2, 1).
  return (x + y) % 3 == 0;
}

// 6 bytes of directory header and one entry of 16.
constexpr std::size_t kImage = 22;  // where the one image starts, after the directory

// An .ico file of one 4-bit image with a 16-colour palette and a mask, laid out as Windows
// writes it: rows bottom-up, each padded to 4 bytes. Fill bytes are 0xEE so that reading them
// as pixels shows.
Bytes MakeICO(int width, int height) {
  // Bits per row rounded up to whole 32-bit words, then turned into bytes. Width 3 has 12 bits and
  // takes 4 bytes; width 33 has 132 bits and takes 20.
  const std::size_t xorStride = (static_cast<std::size_t>(width) * 4 + 31) / 32 * 4;
  // The mask has one bit per pixel, so width 33 just spills into a second word and takes 8 bytes.
  const std::size_t andStride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t palette = kImage + 40;
  const std::size_t xorBits = palette + 16 * 4;
  // For 3 by 2 the palette starts at 62, the colours at 126 and the mask at 134, and the file ends
  // at 142.
  const std::size_t andBits = xorBits + xorStride * height;
  Bytes file(andBits + andStride * height, 0xEE);
  Put16(file, 0, 0);  // reserved
  Put16(file, 2, 1);  // an icon
  Put16(file, 4, 1);  // one image
  // 256 does not fit in a byte and is stored as 0, which is how the format writes it. The true
  // size is in the bitmap header below.
  file[6] = static_cast<std::uint8_t>(width);
  file[7] = static_cast<std::uint8_t>(height);
  file[8] = 16;
  file[9] = 0;
  Put16(file, 10, 1);
  Put16(file, 12, 4);
  Put32(file, 14, static_cast<std::uint32_t>(file.size() - kImage));
  Put32(file, 18, kImage);
  Put32(file, kImage, 40);
  Put32(file, kImage + 4, static_cast<std::uint32_t>(width));
  Put32(file, kImage + 8, static_cast<std::uint32_t>(2 * height));  // the colours and the mask
  Put16(file, kImage + 12, 1);
  Put16(file, kImage + 14, 4);
  // Zeroes the rest of the header over the 0xEE fill. Compression 0 means plain rows, and a colour
  // count of 0 means the full 16 entries.
  for (std::size_t at = kImage + 16; at < palette; ++at) file[at] = 0;
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = PaletteColour(i);
    // Palette entries are stored blue, green, red and then an unused byte.
    file[palette + 4 * i] = static_cast<std::uint8_t>(rgb);
    file[palette + 4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    file[palette + 4 * i + 2] = static_cast<std::uint8_t>(rgb >> 16);
    file[palette + 4 * i + 3] = 0;
  }
  for (int y = 0; y < height; ++y) {
    // The top row of the picture is stored last. With height 2, row 0 goes to stored row 1.
    const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
    // The mask bits are only ever OR-ed in below, so the fill must be cleared first or each pixel
    // would start out partly transparent.
    for (std::size_t at = 0; at < andStride; ++at) file[andBits + stored * andStride + at] = 0;
    for (int x = 0; x < width; ++x) {
      std::uint8_t& pair = file[xorBits + stored * xorStride + x / 2];
      // The left pixel of a pair is the high half of the byte. Each write keeps the other half, so
      // with an odd width the last low half stays at the fill value 0xE.
      if (x % 2 == 0) pair = static_cast<std::uint8_t>((pair & 0x0F) | IndexAt(x, y) << 4);
      if (x % 2 == 1) pair = static_cast<std::uint8_t>((pair & 0xF0) | IndexAt(x, y));
      // The leftmost pixel is the highest bit: x = 9 sets 0x40 in the row's second byte. A
      // transparent pixel still has its palette index in the colour rows, so the reader has to
      // apply the mask to get 0.
      if (TransparentAt(x, y)) file[andBits + stored * andStride + x / 8] |= 0x80 >> (x % 8);
    }
  }
  return file;
}

struct TSize {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique in the suite.
  const char* Name;
  int Width;
  int Height;
};

class IconReaderLayout : public ::testing::TestWithParam<TSize> {};

TEST_P(IconReaderLayout, ReadsEveryPixelAndMaskBitInItsPlace) {
  const TSize& size = GetParam();
  const vcl::TIcon icon = vcl::TIcon::FromICO(MakeICO(size.Width, size.Height));
  ASSERT_EQ(icon.Width, size.Width);
  ASSERT_EQ(icon.Height, size.Height);
  // Asserted before the loops, which index the vector by width and height.
  ASSERT_EQ(icon.Pixels.size(), static_cast<std::size_t>(size.Width) * size.Height);
  for (int y = 0; y < size.Height; ++y) {
    for (int x = 0; x < size.Width; ++x) {
      // Pixels are expected top row first, with alpha in the high byte. In the test image (1, 0)
      // has index 1 and must read 0xFF10E107, while the transparent (0, 0) must be 0 with no
      // colour left in it.
      const std::uint32_t want =
          TransparentAt(x, y) ? 0 : 0xFF000000u | PaletteColour(IndexAt(x, y));
      EXPECT_EQ(icon.Pixels[static_cast<std::size_t>(y) * size.Width + x], want) << x << ", " << y;
    }
  }
}

// The names say which padding each size exercises. The largest size is also the one whose
// directory bytes are 0, so its dimensions must come from the bitmap header.
INSTANTIATE_TEST_SUITE_P(IconReader, IconReaderLayout,
                         ::testing::Values(TSize{"OnePixel", 1, 1},
                                           TSize{"ThreeBy2BothRowsPadded", 3, 2},
                                           TSize{"EightBy3ColourRowsUnpadded", 8, 3},
                                           TSize{"ThirtyThreeBy2MaskRowsOfTwoWords", 33, 2},
                                           TSize{"TheLargest256By256", 256, 256}),
                         [](const ::testing::TestParamInfo<TSize>& info) {
                           return std::string(info.param.Name);
                         });

// A malformed file: how to break a good one (3 by 2, 142 bytes, its image at offset 22), and a
// distinctive part of the message it must be refused with.
struct TMalformed {
  const char* Name;
  // Changes the good file in place, and may shorten it.
  std::function<void(Bytes&)> Break;
  const char* Message;
};

// GoogleTest finds this by its name and signature. Without it, a failure would print the raw bytes
// of the struct.
void PrintTo(const TMalformed& c, std::ostream* out) {
  *out << c.Name;
}

// 22 for the directory, 40 for the header, 64 for the palette, and 8 each for the colour rows and
// the mask rows.
constexpr std::size_t kGoodSize = 142;
// This and the next are byte positions within the single directory entry, matching what MakeICO
// writes there.
constexpr std::size_t kImageSizeField = 14;
constexpr std::size_t kOffsetField = 18;

// An icon image may be a PNG file; the reader takes only bitmaps.
void PutPngSignature(Bytes& f) {
  // These bytes overwrite the header's size field, where the reader expects 40, so the image is
  // refused as not being a plain bitmap.
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::copy(std::begin(png), std::end(png), f.begin() + kImage);
}

// clang-format off
const TMalformed kMalformed[] = {
    {"EmptyFile",                             [](Bytes& f) { f.clear(); },                                            "too short for its directory"},
    {"DirectoryCutShort",                     [](Bytes& f) { f.resize(21); },                                         "too short for its directory"},
    {"ReservedFieldSet",                      [](Bytes& f) { Put16(f, 0, 1); },                                       "does not start with an icon directory"},
    {"ACursorNotAnIcon",                      [](Bytes& f) { Put16(f, 2, 2); },                                       "does not start with an icon directory"},
    {"NoImages",                              [](Bytes& f) { Put16(f, 4, 0); },                                       "does not start with an icon directory"},
    {"ImageOffsetPastTheEnd",                 [](Bytes& f) { Put32(f, kOffsetField, kGoodSize + 1); },                "the icon's image lies outside the file"},
    {"ImageOffsetHuge",                       [](Bytes& f) { Put32(f, kOffsetField, 0xFFFFFFFFu); },                  "the icon's image lies outside the file"},
    {"ImageSizePastTheEnd",                   [](Bytes& f) { Put32(f, kImageSizeField, kGoodSize - kImage + 1); },    "the icon's image lies outside the file"},
    {"ImageSizeHuge",                         [](Bytes& f) { Put32(f, kImageSizeField, 0xFFFFFFFFu); },               "the icon's image lies outside the file"},
    {"FileCutShort",                          [](Bytes& f) { f.pop_back(); },                                         "the icon's image lies outside the file"},
    {"CoreInfoHeader",                        [](Bytes& f) { Put32(f, kImage, 12); },                                 "not a plain bitmap header"},
    {"V5InfoHeader",                          [](Bytes& f) { Put32(f, kImage, 124); },                                "not a plain bitmap header"},
    {"PngImage",                              PutPngSignature,                                                        "not a plain bitmap header"},
    {"ZeroBitsPerPixel",                      [](Bytes& f) { Put16(f, kImage + 14, 0); },                             "the icon has 0 bits per pixel; only 4 are supported"},
    {"OneBitPerPixel",                        [](Bytes& f) { Put16(f, kImage + 14, 1); },                             "the icon has 1 bits per pixel; only 4 are supported"},
    {"EightBitsPerPixel",                     [](Bytes& f) { Put16(f, kImage + 14, 8); },                             "the icon has 8 bits per pixel; only 4 are supported"},
    {"ThirtyTwoBitsPerPixel",                 [](Bytes& f) { Put16(f, kImage + 14, 32); },                            "the icon has 32 bits per pixel; only 4 are supported"},
    // The directory's image size, one byte short of the mask's last row.
    {"MaskCutShort",                          [](Bytes& f) { Put32(f, kImageSizeField, kGoodSize - kImage - 1); },    "the icon's image is truncated"},
    {"TallerThanItsPixels",                   [](Bytes& f) { Put32(f, kImage + 8, 2 * 3); },                          "the icon's image is truncated"},
    {"WiderThanItsPixels",                    [](Bytes& f) { Put32(f, kImage + 4, 9); },                              "the icon's image is truncated"},
    {"DirectoryOfMoreImagesThanTheFileHolds", [](Bytes& f) { Put16(f, 4, 200); },                                     "too short for its directory of 200 images"},
    {"ImageInsideTheDirectory",               [](Bytes& f) { Put32(f, kOffsetField, 0); },                            "the icon's image at offset 0 overlaps its directory"},
    {"ImageShorterThanItsHeader",             [](Bytes& f) { Put32(f, kImageSizeField, 39); },                        "the icon's image is 39 bytes, too short for its header"},
    {"ZeroWidth",                             [](Bytes& f) { Put32(f, kImage + 4, 0); },                              "the icon's width 0 is outside 1 to 256"},
    {"NegativeWidth",                         [](Bytes& f) { Put32(f, kImage + 4, static_cast<std::uint32_t>(-3)); }, "the icon's width -3 is outside 1 to 256"},
    {"WidthPast256",                          [](Bytes& f) { Put32(f, kImage + 4, 257); },                            "the icon's width 257 is outside 1 to 256"},
    {"HugeWidth",                             [](Bytes& f) { Put32(f, kImage + 4, 0x7FFFFFFF); },                     "the icon's width 2147483647 is outside 1 to 256"},
    {"ZeroHeight",                            [](Bytes& f) { Put32(f, kImage + 8, 0); },                              "the icon's header height 0 is not twice a height of 1 to 256"},
    {"OddHeaderHeight",                       [](Bytes& f) { Put32(f, kImage + 8, 3); },                              "the icon's header height 3 is not twice a height of 1 to 256"},
    {"TopDownRows",                           [](Bytes& f) { Put32(f, kImage + 8, static_cast<std::uint32_t>(-4)); }, "the icon's header height -4 is not twice a height of 1 to 256"},
    {"HeightPast256",                         [](Bytes& f) { Put32(f, kImage + 8, 2 * 257); },                        "the icon's header height 514 is not twice a height of 1 to 256"},
    {"ZeroPlanes",                            [](Bytes& f) { Put16(f, kImage + 12, 0); },                             "the icon has 0 planes, not 1"},
    {"TwoPlanes",                             [](Bytes& f) { Put16(f, kImage + 12, 2); },                             "the icon has 2 planes, not 1"},
    {"RunLengthCompression",                  [](Bytes& f) { Put32(f, kImage + 16, 2); },                             "the icon's compression 2 is not supported"},
    {"SeventeenColours",                      [](Bytes& f) { Put32(f, kImage + 32, 17); },                            "the icon's colour table has 17 entries; 4 bits per pixel use at most 16"},
};
// clang-format on

class IconReaderRefuses : public ::testing::TestWithParam<TMalformed> {};

// Each case does one kind of damage, and the message tells which check caught it. Where a size is
// enlarged, the data falls short of what the header promises: width 9 needs 8 bytes for each
// colour row, so 40 + 64 + 16 + 8 = 128 bytes, but the directory gives the image 120.
TEST_P(IconReaderRefuses, WithItsOwnMessage) {
  Bytes file = MakeICO(3, 2);
  // The offsets and sizes in the table are worked out for this length. If MakeICO changes its
  // layout, the test stops here instead of breaking the wrong bytes.
  ASSERT_EQ(file.size(), kGoodSize);
  GetParam().Break(file);
  try {
    vcl::TIcon::FromICO(file);
    // Reached only when nothing was thrown. An exception of another type is not caught below and
    // fails the test too.
    FAIL() << "the file was read";
  } catch (const vcl::EInvalidGraphic& e) {
    const std::string message = e.what();
    // A part of the message is enough, since several cases share the same wording.
    EXPECT_NE(message.find(GetParam().Message), std::string::npos) << "message: " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "more than one line: " << message;
  }
}

const auto kName = [](const ::testing::TestParamInfo<TMalformed>& info) {
  return std::string(info.param.Name);
};
INSTANTIATE_TEST_SUITE_P(IconReader, IconReaderRefuses, ::testing::ValuesIn(kMalformed), kName);

// If this fails, a refusal in the table may come from the starting file and not from the damage
// done to it.
TEST(IconReader, GoodFileOfTheTableIsRead) {
  // The file that every malformed case starts from is itself fine.
  const vcl::TIcon icon = vcl::TIcon::FromICO(MakeICO(3, 2));
  EXPECT_EQ(icon.Width, 3);
  // The header stores 4, the colour rows and mask rows together, so the reader must have halved
  // it.
  EXPECT_EQ(icon.Height, 2);
}

}  // namespace
