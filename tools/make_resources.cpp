// make_resources OUTDIR: draws the program's picture and icon and writes them as
// OUTDIR/toadstool.bmp, OUTDIR/toadstool.ico and OUTDIR/toadstool.png.
// make_resources --icon-theme DIR SIZE...: writes the icon at each SIZE as
// DIR/SIZExSIZE/apps/toadstool.png, the layout of an icon theme such as hicolor.
//
// The picture is a toadstool on a white ground: a 280 by 280 BMP of 24 bits per pixel in four
// colours. Its silhouette is a cap and a stem, each given by edge curves through fixed rows and
// columns of the original drawing; the black outline is every pixel of the figure that lies
// within kOutline pixels of the white ground, and every spot is a tilted ellipse cut to the
// spot's rectangle in the original, ringed in black. The icon is an unrelated smiley, 32 by 32 in
// the 16 standard colours, once as an .ico and once as an RGBA .png for the icon theme. For
// launchers and menus, which show icons far larger than 32 pixels, the icon is also scaled to
// other sizes by nearest neighbour, so that it keeps its pixel look instead of blurring.
//
// Everything is integer arithmetic, so the files come out byte for byte the same with every
// compiler and on every run. Start reading at Picture().
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put32BigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// ---------------------------------------------------------------------------------------------
// Smooth curves through knots, in integers.

// floor(n / d) for d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// A monotone piecewise cubic Hermite curve through (at, value) knots, evaluated at whole
// numbers and rounded to the nearest whole number. The slope at a knot is the Catmull-Rom
// one, flattened at a turning point and clamped so that no piece overshoots its two knots
// (Fritsch and Carlson). Outside the knots the curve keeps its end values.
class Curve {
 public:
  struct Knot {
    int at;
    int value;
  };

  Curve(std::initializer_list<Knot> knots) : FKnots(knots) {
    const std::size_t n = FKnots.size();
    FSlopes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (i == 0 || i + 1 == n) {
        const std::size_t a = i == 0 ? 0 : n - 2;
        FSlopes[i] = {FKnots[a + 1].value - FKnots[a].value, FKnots[a + 1].at - FKnots[a].at};
        continue;
      }
      const int before = FKnots[i].value - FKnots[i - 1].value;
      const int after = FKnots[i + 1].value - FKnots[i].value;
      if (before == 0 || after == 0 || (before < 0) != (after < 0)) {
        FSlopes[i] = {0, 1};
        continue;
      }
      Slope slope{FKnots[i + 1].value - FKnots[i - 1].value, FKnots[i + 1].at - FKnots[i - 1].at};
      for (const Slope limit : {Slope{3 * before, FKnots[i].at - FKnots[i - 1].at},
                                Slope{3 * after, FKnots[i + 1].at - FKnots[i].at}}) {
        if (std::llabs(std::int64_t{slope.num} * limit.den) >
            std::llabs(std::int64_t{limit.num} * slope.den)) {
          slope = limit;
        }
      }
      FSlopes[i] = slope;
    }
  }

  int operator()(int t) const {
    if (t <= FKnots.front().at) return FKnots.front().value;
    if (t >= FKnots.back().at) return FKnots.back().value;
    std::size_t i = 0;
    while (FKnots[i + 1].at <= t) ++i;
    const std::int64_t h = FKnots[i + 1].at - FKnots[i].at;
    const std::int64_t s = t - FKnots[i].at;
    const std::int64_t v0 = FKnots[i].value;
    const std::int64_t v1 = FKnots[i + 1].value;
    const std::int64_t n0 = FSlopes[i].num, d0 = FSlopes[i].den;
    const std::int64_t n1 = FSlopes[i + 1].num, d1 = FSlopes[i + 1].den;
    // The Hermite basis times h^3, on the common denominator h^3 * d0 * d1.
    const std::int64_t s2 = s * s, s3 = s2 * s, h2 = h * h, h3 = h2 * h;
    const std::int64_t num = (2 * s3 - 3 * s2 * h + h3) * v0 * d0 * d1 +
                             (-2 * s3 + 3 * s2 * h) * v1 * d0 * d1 +
                             h * (s3 - 2 * s2 * h + s * h2) * n0 * d1 + h * (s3 - s2 * h) * n1 * d0;
    const std::int64_t den = h3 * d0 * d1;
    return static_cast<int>(FloorDiv(2 * num + den, 2 * den));
  }

 private:
  struct Slope {
    int num;
    int den;  // > 0
  };
  std::vector<Knot> FKnots;
  std::vector<Slope> FSlopes;
};

// ---------------------------------------------------------------------------------------------
// The toadstool.

constexpr int kSize = 280;
constexpr int kOutline = 8;         // thickness of the black outline around the figure
constexpr int kSpotRing = 8;        // thickness of the black ring around a spot
constexpr int kLastCapRow = 118;    // the cap's red ends here; rows 119 and 120 are its underside
constexpr int kFirstStemRow = 121;  // the stem's grey starts here
constexpr int kLastStemGreyRow = 267;

enum Colour : std::uint8_t { kWhite, kMaroon, kSilver, kBlack };
constexpr std::array<std::array<std::uint8_t, 3>, 4> kRgb = {
    {{255, 255, 255}, {128, 0, 0}, {192, 192, 192}, {0, 0, 0}}};

// The cap: between its left and right edge, row by row, and above its underside, column by
// column. Its widest rows, 97 to 102, span columns 1 to 261.
const Curve kCapLeft{{0, 100}, {2, 90},  {5, 79},   {10, 66},  {15, 56}, {20, 48}, {30, 38},
                     {40, 30}, {50, 22}, {60, 15},  {70, 8},   {80, 1},  {102, 1}, {103, 2},
                     {106, 3}, {110, 6}, {113, 11}, {115, 18}, {116, 30}};
const Curve kCapRight{{0, 132},   {2, 143},   {5, 158},   {10, 176},  {15, 188},  {20, 197},
                      {30, 211},  {40, 221},  {50, 231},  {60, 241},  {70, 249},  {80, 254},
                      {90, 259},  {96, 260},  {97, 261},  {102, 261}, {106, 261}, {112, 259},
                      {116, 257}, {120, 252}, {123, 247}, {125, 240}, {126, 232}};
const Curve kCapUnderside{{0, 116},   {40, 116},  {84, 117},  {160, 118},
                          {185, 119}, {210, 121}, {235, 124}, {279, 126}};
constexpr int kCapLowestRow = 126;

// The stem: between its left and right edge, from under the cap down to its foot. The neck,
// rows 138 to 148, is its narrowest part and the foot, rows 220 to 231, its widest.
constexpr int kStemTopRow = 110;
constexpr int kStemBottomRow = 276;
const Curve kStemLeft{{110, 82},  {120, 84},  {129, 88},  {137, 91},  {138, 92},  {148, 92},
                      {160, 93},  {180, 85},  {200, 77},  {219, 74},  {220, 73},  {231, 73},
                      {237, 74},  {240, 75},  {245, 77},  {250, 80},  {255, 84},  {260, 90},
                      {264, 97},  {267, 103}, {270, 110}, {272, 116}, {273, 120}, {274, 124},
                      {275, 130}, {276, 138}};
const Curve kStemRight{{110, 184}, {120, 180}, {130, 172}, {138, 166}, {148, 166}, {149, 167},
                       {160, 172}, {180, 186}, {200, 196}, {220, 205}, {231, 205}, {232, 204},
                       {236, 204}, {240, 203}, {245, 200}, {250, 196}, {255, 192}, {260, 186},
                       {264, 180}, {267, 175}, {270, 170}, {272, 165}, {273, 162}, {274, 159},
                       {275, 155}, {276, 151}};

bool InCap(int x, int y) {
  return y >= 0 && y <= kCapLowestRow && x >= kCapLeft(y) && x <= kCapRight(y) &&
         y <= kCapUnderside(x);
}
bool InStem(int x, int y) {
  return y >= kStemTopRow && y <= kStemBottomRow && x >= kStemLeft(y) && x <= kStemRight(y);
}

// A spot: an ellipse whose axes are tilted, cut to its bounding rectangle. Centre and
// half-axes in half pixels; the tilt is the covariance between x and y, which thins the spot
// along one diagonal. The ellipse is scaled up by grow/16 so that it reaches all four sides.
struct Spot {
  int left, top, right, bottom;
  int tilt;  // per mille of half-width times half-height
  int grow;
};
constexpr std::array<Spot, 5> kSpots = {{
    {75, 29, 99, 46, 560, 17},
    {132, 29, 150, 48, -550, 16},
    {41, 57, 58, 76, 660, 17},
    {160, 65, 187, 84, -450, 17},
    {115, 88, 134, 104, 630, 17},
}};

bool InSpot(const Spot& s, int x, int y) {
  if (x < s.left || x > s.right || y < s.top || y > s.bottom) return false;
  // In half pixels, from the rectangle's centre.
  const std::int64_t dx = 2 * x - (s.left + s.right);
  const std::int64_t dy = 2 * y - (s.top + s.bottom);
  const std::int64_t w = s.right - s.left + 1;  // 2 * half-width
  const std::int64_t h = s.bottom - s.top + 1;
  // Covariance matrix [[w^2, c], [c, h^2]] with c = tilt/1000 * w * h; the ellipse is
  // p^T adj p <= det, all times 1000^2 and scaled by (grow/16)^2.
  const std::int64_t c = s.tilt * w * h;  // times 1000
  const std::int64_t lhs =
      (h * h * dx * dx * 1000 - 2 * c * dx * dy + w * w * dy * dy * 1000) * 1000 * 256;
  const std::int64_t det = w * w * h * h * 1000 * 1000 - c * c;
  return lhs <= det * s.grow * s.grow;
}

// The picture, top row first.
std::vector<std::array<Colour, kSize>> Picture() {
  enum Area : std::uint8_t { kGround, kFigure, kHole };
  std::vector<std::array<Area, kSize>> area(kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      Area a = InCap(x, y) || InStem(x, y) ? kFigure : kGround;
      for (const Spot& s : kSpots) {
        if (InSpot(s, x, y)) a = kHole;
      }
      area[y][x] = a;
    }
  }
  // Whether a ground (or hole) pixel lies within a distance of r of (x, y).
  auto near = [&](int x, int y, Area what, int r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        const int u = x + dx, v = y + dy;
        if (dx * dx + dy * dy > r * r) continue;
        const Area a = u < 0 || v < 0 || u >= kSize || v >= kSize ? kGround : area[v][u];
        if (a == what) return true;
      }
    }
    return false;
  };
  std::vector<std::array<Colour, kSize>> picture(kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      Colour c = kWhite;
      if (area[y][x] == kFigure) {
        // The outline, the cap's underside and any rest of the cap's rim below it are black.
        c = kBlack;
        const bool outline = near(x, y, kGround, kOutline) || near(x, y, kHole, kSpotRing);
        if (!outline && y <= kLastCapRow) {
          c = kMaroon;
        } else if (!outline && y >= kFirstStemRow && y <= kLastStemGreyRow && InStem(x, y)) {
          c = kSilver;
        }
      }
      picture[y][x] = c;
    }
  }
  return picture;
}

Bytes PictureBMP() {
  const auto picture = Picture();
  constexpr std::uint32_t kStride = kSize * 3;  // a multiple of 4: no fill bytes
  constexpr std::uint32_t kImageSize = kStride * kSize;
  constexpr std::uint32_t kOffBits = 14 + 40;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, kOffBits + kImageSize);  // bfSize
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, kOffBits);
  Put32(out, 40);     // biSize
  Put32(out, kSize);  // biWidth
  Put32(out, kSize);  // biHeight, positive: bottom-up
  Put16(out, 1);      // biPlanes
  Put16(out, 24);     // biBitCount
  Put32(out, 0);      // biCompression: BI_RGB
  Put32(out, kImageSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = kSize - 1; y >= 0; --y) {
    for (int x = 0; x < kSize; ++x) {
      const auto& rgb = kRgb[picture[y][x]];
      out.push_back(rgb[2]);
      out.push_back(rgb[1]);
      out.push_back(rgb[0]);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The icon: a yellow smiley, 32 by 32 in the standard 16-colour palette.

constexpr int kIcon = 32;
// The standard Windows 16-colour palette, red, green, blue.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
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
constexpr int kIconBlack = 0, kIconOlive = 3, kIconYellow = 11, kIconWhite = 15;
constexpr int kTransparent = -1;
constexpr int kLargestIcon = 512;  // the largest size of the hicolor icon theme

// The palette index of each pixel, top row first, or kTransparent. Distances are in half
// pixels from the icon's centre, (15.5, 15.5).
std::array<std::array<int, kIcon>, kIcon> Icon() {
  std::array<std::array<int, kIcon>, kIcon> icon{};
  auto d2 = [](int x, int y, int cx2, int cy2) {
    const int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
    return dx * dx + dy * dy;
  };
  for (int y = 0; y < kIcon; ++y) {
    for (int x = 0; x < kIcon; ++x) {
      const int r = d2(x, y, 32, 32);
      int c = kTransparent;
      if (r <= 27 * 27) c = kIconBlack;
      if (r <= 24 * 24) c = kIconYellow;
      // A soft shade on the lower right, for depth.
      if (c == kIconYellow && r > 18 * 18 && d2(x, y, 24, 24) > 27 * 27) c = kIconOlive;
      // Eyes: upright ovals, each with a white glint.
      for (const int ex : {21, 43}) {
        const int dx = 2 * x + 1 - ex, dy = 2 * y + 1 - 22;
        if (dx * dx * 4 + dy * dy <= 9 * 9) c = dx == -2 && dy == -3 ? kIconWhite : kIconBlack;
      }
      // Mouth: the lower part of a ring.
      const int m = d2(x, y, 32, 30);
      if (y >= 18 && m >= 13 * 13 && m <= 17 * 17 && 2 * x + 1 >= 13 && 2 * x + 1 <= 51) {
        c = kIconBlack;
      }
      // A small sparkle in the top right corner.
      if ((x == 28 && y >= 2 && y <= 4) || (y == 3 && x >= 27 && x <= 29)) c = kIconYellow;
      icon[y][x] = c;
    }
  }
  return icon;
}

Bytes IconICO() {
  const auto icon = Icon();
  constexpr std::uint32_t kColourBytes = kIcon / 2 * kIcon;  // 16 bytes a row, no fill
  constexpr std::uint32_t kMaskBytes = kIcon / 8 * kIcon;    // 4 bytes a row, no fill
  constexpr std::uint32_t kImageBytes = 40 + 16 * 4 + kColourBytes + kMaskBytes;
  Bytes out;
  // ICONDIR
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one image
  // ICONDIRENTRY
  out.push_back(kIcon);
  out.push_back(kIcon);
  out.push_back(16);  // colours
  out.push_back(0);
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits per pixel
  Put32(out, kImageBytes);
  Put32(out, 6 + 16);
  // BITMAPINFOHEADER: twice the height, for the colour bits and the mask.
  Put32(out, 40);
  Put32(out, kIcon);
  Put32(out, 2 * kIcon);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  Put32(out, kColourBytes + kMaskBytes);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (const auto& rgb : kPalette) {
    out.push_back(rgb[2]);
    out.push_back(rgb[1]);
    out.push_back(rgb[0]);
    out.push_back(0);
  }
  for (int y = kIcon - 1; y >= 0; --y) {
    for (int x = 0; x < kIcon; x += 2) {
      const int a = icon[y][x] == kTransparent ? 0 : icon[y][x];
      const int b = icon[y][x + 1] == kTransparent ? 0 : icon[y][x + 1];
      out.push_back(static_cast<std::uint8_t>(a << 4 | b));
    }
  }
  for (int y = kIcon - 1; y >= 0; --y) {
    for (int x = 0; x < kIcon; x += 8) {
      std::uint8_t bits = 0;
      for (int i = 0; i < 8; ++i) {
        if (icon[y][x + i] == kTransparent) bits |= 0x80 >> i;
      }
      out.push_back(bits);
    }
  }
  return out;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data) {
  Put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32BigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// The icon as RGBA pixels, top row first, transparent pixels as all zero.
using Rgba = std::array<std::uint8_t, 4>;
struct TRgbaImage {
  int size;  // width and height
  std::vector<Rgba> pixels;
};

TRgbaImage IconRGBA() {
  const auto icon = Icon();
  TRgbaImage image{kIcon, {}};
  for (const auto& row : icon) {
    for (const int c : row) {
      image.pixels.push_back(c == kTransparent
                                 ? Rgba{0, 0, 0, 0}
                                 : Rgba{kPalette[c][0], kPalette[c][1], kPalette[c][2], 255});
    }
  }
  return image;
}

// Along one axis, the icon's pixel under the centre of pixel `at` of a row of `size` pixels.
// A centre that falls on the edge between two of the icon's pixels, as every centre does when
// halving, takes the one nearer the middle of the icon: the scaled icon then keeps the
// mirror symmetry of the drawing, with both halves shrunk alike. (The middle pixel of an odd
// size lies on the middle itself and takes the right or lower one.)
int NearestIconPixel(int at, int size) {
  // The centre lies at (2 * at + 1) * kIcon / (2 * size) icon pixels.
  const int num = (2 * at + 1) * kIcon;
  const int den = 2 * size;
  int pixel = num / den;
  if (num % den == 0 && 2 * pixel > kIcon) --pixel;
  return pixel;
}

TRgbaImage ScaledIcon(int size) {
  const TRgbaImage icon = IconRGBA();
  std::vector<int> from(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) from[i] = NearestIconPixel(i, size);
  TRgbaImage image{size, {}};
  image.pixels.reserve(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) image.pixels.push_back(icon.pixels[from[y] * kIcon + from[x]]);
  }
  return image;
}

// An RGBA PNG: one IDAT of stored (uncompressed) deflate blocks.
Bytes PNG(const TRgbaImage& image) {
  Bytes raw;
  for (int y = 0; y < image.size; ++y) {
    raw.push_back(0);  // filter: none
    const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.size;
    for (auto pixel = row; pixel != row + image.size; ++pixel) {
      raw.insert(raw.end(), pixel->begin(), pixel->end());
    }
  }
  Bytes zlib = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    zlib.push_back(at + n == raw.size() ? 1 : 0);  // BFINAL, and BTYPE 00: stored
    Put16(zlib, static_cast<std::uint32_t>(n));
    Put16(zlib, static_cast<std::uint32_t>(~n & 0xFFFF));
    zlib.insert(zlib.end(), raw.data() + at, raw.data() + at + n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32BigEndian(zlib, b << 16 | a);

  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Put32BigEndian(ihdr, static_cast<std::uint32_t>(image.size));
  Put32BigEndian(ihdr, static_cast<std::uint32_t>(image.size));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PutChunk(out, "IHDR", ihdr);
  PutChunk(out, "IDAT", zlib);
  PutChunk(out, "IEND", {});
  return out;
}

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "make_resources: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// Writes the icon at every size given, each into its own folder of the theme at `dir`. The
// sizes are all checked first, so that a mistyped one leaves nothing half written.
int WriteIconTheme(const std::filesystem::path& dir, const std::vector<std::string>& arguments) {
  std::vector<int> sizes;
  for (const std::string& text : arguments) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size < 1 ||
        size > kLargestIcon) {
      std::fprintf(stderr, "make_resources: icon size %s is not a number from 1 to %d\n",
                   text.c_str(), kLargestIcon);
      return 2;
    }
    sizes.push_back(size);
  }
  for (const int size : sizes) {
    const std::string side = std::to_string(size);
    const std::filesystem::path folder = dir / (side + 'x').append(side) / "apps";
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
      std::fprintf(stderr, "make_resources: cannot create %s: %s\n", folder.string().c_str(),
                   failed.message().c_str());
      return 1;
    }
    if (!Write(folder / "toadstool.png", PNG(ScaledIcon(size)))) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "--icon-theme") {
    return WriteIconTheme(args[1], {args.begin() + 2, args.end()});
  }
  if (args.size() != 1 || args[0].starts_with("-")) {
    std::fprintf(stderr,
                 "usage: make_resources OUTDIR | make_resources --icon-theme DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path dir = args[0];
  const bool ok = Write(dir / "toadstool.bmp", PictureBMP()) &&
                  Write(dir / "toadstool.ico", IconICO()) &&
                  Write(dir / "toadstool.png", PNG(IconRGBA()));
  return ok ? 0 : 1;
}
