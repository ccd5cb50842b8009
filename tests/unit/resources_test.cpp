// The committed resources against their generator and against the program's embedded copies:
// res/toadstool.bmp, .ico and .png are exactly what tools/make_resources writes, the picture
// record IMAGE1_PICTURE wraps the BMP in the stored form of a picture, MAINICON is the .ico,
// and the files have the standard BMP, ICO and PNG layouts.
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
  ASSERT_EQ(RunGenerator({first.Path().string()}), 0);
  ASSERT_EQ(RunGenerator({second.Path().string()}), 0);
  for (const char* name : kFiles) {
    EXPECT_TRUE(ReadFile(first.Path() / name) == ReadFile(second.Path() / name)) << name;
  }
}

TEST(ResourcesGenerator, FailsWithoutAWritableOutputDirectory) {
  EXPECT_EQ(RunGenerator({}), 2) << "no argument: usage";
  TTempDir dir;
  EXPECT_NE(RunGenerator({(dir.Path() / "missing").string()}), 0);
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

TEST(ResourcesIcon, ReadsWith459Of1024PixelsTransparent) {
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

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(ResourcesIcon, PngIsTheSameIconAsRGBA) {
  const Bytes png = ReadFile(kResources / "toadstool.png");
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GT(png.size(), signature.size());
  ASSERT_TRUE(Bytes(png.begin(), png.begin() + 8) == signature);

  // The chunks, each with its CRC; the image data is a zlib stream.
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
  EXPECT_EQ(U32BigEndian(ihdr, 0), 32u);
  EXPECT_EQ(U32BigEndian(ihdr, 4), 32u);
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

  // Each row: filter type 0, then 32 RGBA pixels, the same as the .ico's.
  ASSERT_EQ(raw.size(), 32u * (1 + 32 * 4));
  const vcl::TIcon icon = vcl::TIcon::FromICO(ReadFile(kResources / "toadstool.ico"));
  ASSERT_EQ(icon.Pixels.size(), 1024u);
  for (int y = 0; y < 32; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * (1 + 32 * 4);
    ASSERT_EQ(raw[row], 0) << "row " << y;
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* p = raw.data() + row + 1 + 4 * x;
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

}  // namespace
