// The picture that the program should show, read straight from the resource file so that the
// screen tests judge the program against the file and not against the program's own decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screen {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows from the top

  std::uint32_t At(int x, int y) const { return pixels[y * width + x]; }
  std::uint32_t Key() const { return At(0, 0); }
  // True where the window should be: the pixel differs from the top-left one.
  bool Opaque(int x, int y) const { return At(x, y) != Key(); }
  bool Uses(std::uint32_t rgb) const;
};

// Reads an uncompressed 24-bit BMP; throws std::runtime_error on anything else.
Picture LoadBmp(const std::string& path);

// The built-in picture, res/toadstool.bmp of the source tree.
const Picture& Toadstool();

}  // namespace screen
