// The committed resources against their generator and against the program's embedded copies:
// res/toadstool.bmp, .ico and .png are exactly what tools/make_resources writes, the picture
// record IMAGE1_PICTURE wraps the BMP in the stored form of a picture, MAINICON is the .ico,
// and the files have the standard BMP, ICO and PNG layouts. The icon theme's larger and smaller
// icons, which the generator draws at build time, are the committed icon scaled by nearest
// neighbour.
#include "vcl/Resources.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Graphics.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kResources = fs::path(TOADSTOOL_SOURCE_DIR) / "res";
constexpr const char* kFiles[] = {"toadstool.bmp", "toadstool.ico", "toadstool.png"};

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U16(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return U16(b, at) | (U16(b, at + 2) << 16);
}
std::uint32_t U32BigEndian(const Bytes& b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) |
         b[at + 3];
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

using Rgba = std::array<std::uint8_t, 4>;
struct TRgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgba> pixels;  // top row first
};

// Checks that `png` is a PNG of 8-bit RGBA laid out as the generator writes one, and reads its
// pixels: chunks IHDR, IDAT and IEND, each with its CRC; the image data a zlib stream of stored
// blocks with its Adler-32; every row unfiltered. Call it under ASSERT_NO_FATAL_FAILURE.
void ReadPNG(const Bytes& png, TRgbaImage& image) {
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), signature.size());
  ASSERT_TRUE(Bytes(png.begin(), png.begin() + 8) == signature);

  std::vector<std::string> types;
  Bytes ihdr, zlib;
  for (std::size_t at = 8; at < png.size();) {
    ASSERT_LE(at + 12, png.size());
    const std::uint32_t length = U32BigEndian(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    EXPECT_EQ(U32BigEndian(png, at + 8 + length), Crc32(png.data() + at + 4, 4 + length)) << type;
    const Bytes data(png.begin() + at + 8, png.begin() + at + 8 + length);
    if (type == "IHDR") ihdr = data;
    if (type == "IDAT") zlib.insert(zlib.end(), data.begin(), data.end());
    types.push_back(type);
    at += 12 + length;
  }
  ASSERT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  ASSERT_EQ(ihdr.size(), 13u);
  image.width = U32BigEndian(ihdr, 0);
  image.height = U32BigEndian(ihdr, 4);
  EXPECT_EQ(ihdr[8], 8) << "bit depth";
  EXPECT_EQ(ihdr[9], 6) << "RGBA";
  EXPECT_EQ(ihdr[10], 0);
  EXPECT_EQ(ihdr[11], 0);
  EXPECT_EQ(ihdr[12], 0) << "not interlaced";

  // zlib: deflate with a 32K window, then stored blocks only, then the Adler-32 of the data.
  ASSERT_GE(zlib.size(), 2u + 4u);
  EXPECT_EQ(zlib[0] & 0x0F, 8);
  EXPECT_EQ((zlib[0] << 8 | zlib[1]) % 31, 0);
  Bytes raw;
  std::size_t at = 2;
  for (bool last = false; !last;) {
    ASSERT_LE(at + 5, zlib.size());
    last = zlib[at] & 1;
    ASSERT_EQ(zlib[at] >> 1 & 3, 0) << "a stored block";
    const std::uint32_t length = U16(zlib, at + 1);
    ASSERT_EQ(U16(zlib, at + 3), ~length & 0xFFFF);
    ASSERT_LE(at + 5 + length, zlib.size());
    raw.insert(raw.end(), zlib.begin() + at + 5, zlib.begin() + at + 5 + length);
    at += 5 + length;
  }
  ASSERT_EQ(at + 4, zlib.size());
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(U32BigEndian(zlib, at), b << 16 | a) << "Adler-32";

  // Each row: filter type 0, then the pixels.
  const std::size_t stride = 1 + 4 * std::size_t{image.width};
  ASSERT_EQ(raw.size(), image.height * stride);
  image.pixels.clear();
  for (std::size_t row = 0; row < raw.size(); row += stride) {
    ASSERT_EQ(raw[row], 0) << "row " << row / stride;
    for (std::size_t p = row + 1; p < row + stride; p += 4) {
      image.pixels.push_back({raw[p], raw[p + 1], raw[p + 2], raw[p + 3]});
    }
  }
}

// A fresh directory, removed with everything in it at the end of the test.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (fs::temp_directory_path() / "make_resources.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    FPath = pattern;
  }
  ~TTempDir() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

// Runs the generator with these arguments, each quoted; returns its exit status.
int RunGenerator(const std::vector<std::string>& args) {
  std::string command = std::string("'") + MAKE_RESOURCES + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>/dev/null";
  const int status = std::system(command.c_str());
  return status == -1 ? -1 : WEXITSTATUS(status);
}

Bytes Resource(std::string_view name) {
  const auto data = vcl::FindResource(name);
  return {data.begin(), data.end()};
}

// ---------------------------------------------------------------------------------------------
// The generator.

TEST(ResourcesGenerator, RegeneratesTheCommittedFilesByteForByte) {
  TTempDir dir;
  ASSERT_EQ(RunGenerator({dir.Path().string()}), 0);
  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    const Bytes made = ReadFile(dir.Path() / name);
    const Bytes committed = ReadFile(kResources / name);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.size(), committed.size());
    EXPECT_TRUE(made == committed) << "res/" << name
                                   << " is not what tools/make_resources makes; run "
                                      "make_resources res and commit the result";
  }
}

TEST(ResourcesGenerator, WritesTheSameBytesOnEveryRun) {
  TTempDir first, second;
  for (const TTempDir* dir : {&first, &second}) {
    ASSERT_EQ(RunGenerator({dir->Path().string()}), 0);
    ASSERT_EQ(RunGenerator({"--icon-theme", (dir->Path() / "theme").string(), "16", "48", "256"}),
              0);
  }
  for (const char* name : kFiles) {
    EXPECT_TRUE(ReadFile(first.Path() / name) == ReadFile(second.Path() / name)) << name;
  }
  for (const char* icon : {"16x16", "48x48", "256x256"}) {
    const fs::path path = fs::path("theme") / icon / "apps" / "toadstool.png";
    EXPECT_TRUE(ReadFile(first.Path() / path) == ReadFile(second.Path() / path)) << path;
  }
}

TEST(ResourcesGenerator, FailsWithoutAWritableOutputDirectory) {
  EXPECT_EQ(RunGenerator({}), 2) << "no argument: usage";
  TTempDir dir;
  EXPECT_NE(RunGenerator({(dir.Path() / "missing").string()}), 0);
  const fs::path file = dir.Path() / "file";
  std::ofstream(file) << "not a folder";
  EXPECT_EQ(RunGenerator({"--icon-theme", file.string(), "16"}), 1);
}

TEST(ResourcesGenerator, RefusesAnIconSizeOutside1To512AndWritesNothing) {
  const std::vector<std::vector<std::string>> sizes = {
      {}, {"0"}, {"513"}, {"-16"}, {"16px"}, {""}, {"48", "sixteen"}, {"99999999999"}};
  for (const auto& given : sizes) {
    TTempDir theme;
    std::vector<std::string> args = {"--icon-theme", theme.Path().string()};
    args.insert(args.end(), given.begin(), given.end());
    EXPECT_EQ(RunGenerator(args), 2) << testing::PrintToString(given);
    EXPECT_TRUE(fs::is_empty(theme.Path())) << testing::PrintToString(given);
  }
}

// ---------------------------------------------------------------------------------------------
// The embedded copies.

TEST(ResourcesEmbedded, PictureRecordIsTheClassNameTheSizeAndTheBitmapFile) {
  const Bytes record = Resource("IMAGE1_PICTURE");
  const Bytes bmp = ReadFile(kResources / "toadstool.bmp");
  ASSERT_EQ(record.size(), 235266u);
  EXPECT_EQ(record[0], 7);
  EXPECT_EQ(std::string(record.begin() + 1, record.begin() + 8), "TBitmap");
  EXPECT_EQ(U32(record, 8), 235254u);
  EXPECT_TRUE(Bytes(record.begin() + 12, record.end()) == bmp)
      << "the record's bitmap file is not res/toadstool.bmp";
}

TEST(ResourcesEmbedded, MainIconIsTheIcoFile) {
  EXPECT_TRUE(Resource("MAINICON") == ReadFile(kResources / "toadstool.ico"));
}

// ---------------------------------------------------------------------------------------------
// The files' layouts.

TEST(ResourcesBitmapFile, HeadersAreThoseOfAnUncompressed280By280BottomUp24BitFile) {
  const Bytes bmp = ReadFile(kResources / "toadstool.bmp");
  ASSERT_EQ(bmp.size(), 235254u);
  EXPECT_EQ(bmp[0], 0x42);
  EXPECT_EQ(bmp[1], 0x4D);
  EXPECT_EQ(U32(bmp, 2), 235254u) << "bfSize";
  EXPECT_EQ(U16(bmp, 6), 0u) << "bfReserved1";
  EXPECT_EQ(U16(bmp, 8), 0u) << "bfReserved2";
  EXPECT_EQ(U32(bmp, 10), 54u) << "bfOffBits";
  EXPECT_EQ(U32(bmp, 14), 40u) << "biSize";
  EXPECT_EQ(static_cast<std::int32_t>(U32(bmp, 18)), 280) << "biWidth";
  EXPECT_EQ(static_cast<std::int32_t>(U32(bmp, 22)), 280) << "biHeight: positive, bottom-up";
  EXPECT_EQ(U16(bmp, 26), 1u) << "biPlanes";
  EXPECT_EQ(U16(bmp, 28), 24u) << "biBitCount";
  EXPECT_EQ(U32(bmp, 30), 0u) << "biCompression: BI_RGB";
  EXPECT_EQ(U32(bmp, 34), 235200u) << "biSizeImage";
  EXPECT_EQ(U32(bmp, 38), 0u) << "biXPelsPerMeter";
  EXPECT_EQ(U32(bmp, 42), 0u) << "biYPelsPerMeter";
  EXPECT_EQ(U32(bmp, 46), 0u) << "biClrUsed";
  EXPECT_EQ(U32(bmp, 50), 0u) << "biClrImportant";
}

TEST(ResourcesBitmapFile, PixelOfRowZeroLiesInTheLastRowStored) {
  // Byte 54 + (279 - y) * 840 + 3 * x holds pixel (x, y), blue first: (100, 0) is black and
  // (99, 0) white, so the last row stored is the top row.
  const Bytes bmp = ReadFile(kResources / "toadstool.bmp");
  ASSERT_EQ(bmp.size(), 235254u);
  const std::size_t row0 = 54 + 279 * 840;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bmp[row0 + 3 * 100 + i], 0x00);
    EXPECT_EQ(bmp[row0 + 3 * 99 + i], 0xFF);
  }
}

// The standard 16-colour Windows palette, red, green, blue.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kStandardPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

TEST(ResourcesIcon, IsOne32By32ImageOfFourBitsWithAMask) {
  const Bytes ico = ReadFile(kResources / "toadstool.ico");
  ASSERT_EQ(ico.size(), 6u + 16u + 744u);
  // ICONDIR: reserved, type 1 (icon), one image.
  EXPECT_EQ(U16(ico, 0), 0u);
  EXPECT_EQ(U16(ico, 2), 1u);
  EXPECT_EQ(U16(ico, 4), 1u);
  // ICONDIRENTRY
  EXPECT_EQ(ico[6], 32) << "width";
  EXPECT_EQ(ico[7], 32) << "height";
  EXPECT_EQ(ico[8], 16) << "colours";
  EXPECT_EQ(ico[9], 0) << "reserved";
  EXPECT_EQ(U16(ico, 10), 1u) << "planes";
  EXPECT_EQ(U16(ico, 12), 4u) << "bits per pixel";
  EXPECT_EQ(U32(ico, 14), 744u) << "bytes of the image";
  EXPECT_EQ(U32(ico, 18), 22u) << "offset of the image";
  // BITMAPINFOHEADER: twice the height, for the colour bits and the mask.
  const std::size_t image = 22;
  EXPECT_EQ(U32(ico, image), 40u);
  EXPECT_EQ(U32(ico, image + 4), 32u);
  EXPECT_EQ(U32(ico, image + 8), 64u);
  EXPECT_EQ(U16(ico, image + 12), 1u);
  EXPECT_EQ(U16(ico, image + 14), 4u);
  EXPECT_EQ(U32(ico, image + 16), 0u) << "BI_RGB";
  EXPECT_TRUE(U32(ico, image + 20) == 640u || U32(ico, image + 20) == 0u) << "biSizeImage";
  // The colour table, blue, green, red, 0.
  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t at = image + 40 + 4 * i;
    EXPECT_EQ(ico[at + 2], kStandardPalette[i][0]) << "colour " << i;
    EXPECT_EQ(ico[at + 1], kStandardPalette[i][1]) << "colour " << i;
    EXPECT_EQ(ico[at], kStandardPalette[i][2]) << "colour " << i;
    EXPECT_EQ(ico[at + 3], 0) << "colour " << i;
  }
}

TEST(ResourcesIcon, ReaderAndMaskAgreeOnTheTransparentPixels) {
  const vcl::TIcon icon = vcl::TIcon::FromICO(ReadFile(kResources / "toadstool.ico"));
  ASSERT_EQ(icon.Width, 32);
  ASSERT_EQ(icon.Height, 32);
  ASSERT_EQ(icon.Pixels.size(), 1024u);
  int transparent = 0;
  for (const std::uint32_t argb : icon.Pixels) transparent += argb >> 24 == 0;
  EXPECT_EQ(transparent, 459);
  // The mask bits say the same: 1 is transparent.
  const Bytes ico = ReadFile(kResources / "toadstool.ico");
  int maskBits = 0;
  for (std::size_t at = 22 + 40 + 64 + 512; at < ico.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) maskBits += (ico[at] >> bit) & 1;
  }
  EXPECT_EQ(maskBits, 459);
}

TEST(ResourcesIcon, PngIsTheSameIconAsRGBA) {
  TRgbaImage png;
  ASSERT_NO_FATAL_FAILURE(ReadPNG(ReadFile(kResources / "toadstool.png"), png));
  ASSERT_EQ(png.width, 32u);
  ASSERT_EQ(png.height, 32u);
  const vcl::TIcon icon = vcl::TIcon::FromICO(ReadFile(kResources / "toadstool.ico"));
  ASSERT_EQ(icon.Pixels.size(), 1024u);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Rgba& p = png.pixels[static_cast<std::size_t>(y) * 32 + x];
      const std::uint32_t argb = icon.Pixels[static_cast<std::size_t>(y) * 32 + x];
      const std::uint32_t alpha = argb >> 24;
      EXPECT_EQ(p[3], alpha) << x << ", " << y;
      if (alpha != 0) {
        EXPECT_EQ(p[0], argb >> 16 & 0xFF) << x << ", " << y;
        EXPECT_EQ(p[1], argb >> 8 & 0xFF) << x << ", " << y;
        EXPECT_EQ(p[2], argb & 0xFF) << x << ", " << y;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The icon theme's other sizes.

// The icon's pixel, along one axis, that pixel `at` of `size` shows: the one whose centre is
// nearest that pixel's centre; of two as near, the one nearer the middle of the icon; and of
// two as near that too (the middle pixel of an odd size), the right or lower one.
int NearestOf32(int at, int size) {
  // Distances between centres, in units of 1 / (2 * size) icon pixels.
  auto distance = [&](int pixel) { return std::abs((2 * at + 1) * 32 - (2 * pixel + 1) * size); };
  int best = 0;
  for (int pixel = 1; pixel < 32; ++pixel) {
    const int nearer = distance(pixel) - distance(best);
    if (nearer < 0 ||
        (nearer == 0 && std::abs(2 * pixel + 1 - 32) <= std::abs(2 * best + 1 - 32))) {
      best = pixel;
    }
  }
  return best;
}

fs::path ThemeIcon(const fs::path& theme, int size) {
  const std::string name = std::to_string(size);
  return theme / (name + "x" + name) / "apps" / "toadstool.png";
}

// The sizes the package installs, and a few that show the rounding: 32 itself, odd sizes and
// sizes that are no multiple of 8.
constexpr int kThemeSizes[] = {16, 24, 48, 64, 128, 256, 1, 7, 31, 32, 33, 40, 512};

TEST(ResourcesThemeIcons, EverySizeIsTheIconScaledByNearestNeighbour) {
  TRgbaImage icon;
  ASSERT_NO_FATAL_FAILURE(ReadPNG(ReadFile(kResources / "toadstool.png"), icon));
  ASSERT_EQ(icon.pixels.size(), 1024u);
  TTempDir theme;
  std::vector<std::string> args = {"--icon-theme", theme.Path().string()};
  for (const int size : kThemeSizes) args.push_back(std::to_string(size));
  ASSERT_EQ(RunGenerator(args), 0);

  for (const int size : kThemeSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    TRgbaImage scaled;
    ASSERT_NO_FATAL_FAILURE(ReadPNG(ReadFile(ThemeIcon(theme.Path(), size)), scaled));
    ASSERT_EQ(scaled.width, static_cast<std::uint32_t>(size));
    ASSERT_EQ(scaled.height, static_cast<std::uint32_t>(size));
    // Every pixel, transparent ones too, is exactly the icon's pixel it lies on.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Rgba& want = icon.pixels[NearestOf32(y, size) * 32 + NearestOf32(x, size)];
        if (scaled.pixels[static_cast<std::size_t>(y) * size + x] != want && wrong++ == 0) {
          first = std::to_string(x) + ", " + std::to_string(y);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels that are not the icon's nearest one, first at " << first;
  }
  EXPECT_TRUE(ReadFile(ThemeIcon(theme.Path(), 32)) == ReadFile(kResources / "toadstool.png"))
      << "at 32 pixels the theme's icon is not the committed one";
}

}  // namespace
