/*
 * Decodes an uncompressed 24-bit BMP into rows that run from the top, checking the header and the
 * file's length before it touches pixel data; the built-in picture goes through the same decoder
 * once and is then shared.
 */
#include "Picture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef TOADSTOOL_SOURCE_DIR
#error "TOADSTOOL_SOURCE_DIR must name the source tree"
#endif

namespace screen {
namespace {

// Builds a little-endian number from its last byte down: the two bytes 36 03 give 0x0336.
std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}

}  // namespace

bool Picture::Uses(std::uint32_t rgb) const {
  return std::find(pixels.begin(), pixels.end(), rgb) != pixels.end();
}

Picture LoadBmp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error(path + ": no BMP");
  const std::uint32_t offset = Le(b, 10, 4);
  const int width = static_cast<int>(Le(b, 18, 4));
  const auto raw_height = static_cast<std::int32_t>(Le(b, 22, 4));
  if (Le(b, 28, 2) != 24 || Le(b, 30, 4) != 0 || width <= 0 || raw_height == 0)
    throw std::runtime_error(path + ": not an uncompressed 24-bit BMP");
  // A positive height means that the file stores its bottom row first.
  const bool bottom_up = raw_height > 0;
  const int height = bottom_up ? raw_height : -raw_height;
  // Rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of pixels and a stride of
  // 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  // The pixel loop below indexes b unchecked and relies on this test.
  if (b.size() < offset + stride * height) throw std::runtime_error(path + ": truncated");

  Picture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const std::size_t row = offset + stride * (bottom_up ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const std::size_t at = row + 3 * static_cast<std::size_t>(x);
      p.pixels[y * width + x] =
          std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 1]} << 8 | b[at];
    }
  }
  return p;
}

const Picture& Toadstool() {
  // Loaded on the first call; if that throws, the next call tries again.
  static const Picture picture = LoadBmp(TOADSTOOL_SOURCE_DIR "/res/toadstool.bmp");
  return picture;
}

}  // namespace screen
