// Colours to pixel values, and rows of them to image bytes: see X11PixelFormat.h.
#include "X11PixelFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vcl::x11 {

namespace {

int Shift(unsigned long mask) {
  return mask ? std::countr_zero(mask) : 0;
}

constexpr TByteOrder kHostOrder = std::endian::native == std::endian::little
                                      ? TByteOrder::LeastSignificantFirst
                                      : TByteOrder::MostSignificantFirst;

// One pixel value's low `Bytes` bytes in the given order.
template <int Bytes, TByteOrder Order>
void Store(std::uint32_t pixel, std::uint8_t* out) {
  if constexpr (Bytes == 4 && Order == kHostOrder) {
    std::memcpy(out, &pixel, 4);
  } else {
    for (int i = 0; i < Bytes; ++i) {
      const int byte = Order == TByteOrder::LeastSignificantFirst ? i : Bytes - 1 - i;
      out[i] = static_cast<std::uint8_t>(pixel >> (8 * byte));
    }
  }
}

// The loops are kept apart by layout and by conversion, and the pixels go through a small
// block of fixed size that aliases nothing, so that a conversion by shifts becomes a plain run
// of loads, shifts and stores that the compiler vectorises even at -O2. Table lookups do not
// vectorise, and go one pixel at a time (a block of 1).
template <std::size_t kBlock, int Bytes, TByteOrder Order, class Convert>
void WritePixels(std::span<const TColor> colors, std::uint8_t* out, Convert convert) {
  std::size_t i = 0;
  for (; i + kBlock <= colors.size(); i += kBlock) {
    std::uint32_t block[kBlock];
    for (std::size_t j = 0; j < kBlock; ++j) block[j] = convert(colors[i + j]);
    if constexpr (Bytes == 4 && Order == kHostOrder) {
      std::memcpy(out + i * Bytes, block, sizeof block);
    } else {
      for (std::size_t j = 0; j < kBlock; ++j) Store<Bytes, Order>(block[j], out + (i + j) * Bytes);
    }
  }
  for (; i < colors.size(); ++i) Store<Bytes, Order>(convert(colors[i]), out + i * Bytes);
}

template <std::size_t kBlock, class Convert>
void WriteLayout(std::span<const TColor> colors, TImageLayout layout, std::uint8_t* out,
                 Convert convert) {
  constexpr auto kLsb = TByteOrder::LeastSignificantFirst;
  constexpr auto kMsb = TByteOrder::MostSignificantFirst;
  const bool lsb = layout.ByteOrder == kLsb;
  if (layout.BitsPerPixel == 32) {
    lsb ? WritePixels<kBlock, 4, kLsb>(colors, out, convert)
        : WritePixels<kBlock, 4, kMsb>(colors, out, convert);
  } else {
    lsb ? WritePixels<kBlock, 3, kLsb>(colors, out, convert)
        : WritePixels<kBlock, 3, kMsb>(colors, out, convert);
  }
}

}  // namespace

TPixelFormat::TChannelTable TPixelFormat::ChannelTable(unsigned long mask) {
  TChannelTable table{};
  if (!mask) return table;
  const int shift = Shift(mask);
  const std::uint64_t full = mask >> shift;
  for (std::uint64_t level = 0; level < table.size(); ++level) {
    // level * full / 255 is never exactly half way, so adding half of 255 rounds it.
    table[level] = static_cast<std::uint32_t>(((level * full + 127) / 255) << shift);
  }
  return table;
}

TPixelFormat::TPixelFormat(unsigned long redMask, unsigned long greenMask, unsigned long blueMask)
    : FRed(ChannelTable(redMask)),
      FGreen(ChannelTable(greenMask)),
      FBlue(ChannelTable(blueMask)),
      FEightBitChannels(std::popcount(redMask) == 8 && std::popcount(greenMask) == 8 &&
                        std::popcount(blueMask) == 8),
      FRedShift(Shift(redMask)),
      FGreenShift(Shift(greenMask)),
      FBlueShift(Shift(blueMask)) {}

bool TPixelFormat::WritesRowsOf(TImageLayout layout) {
  return layout.BitsPerPixel == 32 || layout.BitsPerPixel == 24;
}

void TPixelFormat::WriteRow(std::span<const TColor> colors, TImageLayout layout,
                            std::span<std::uint8_t> row) const {
  std::uint8_t* out = row.data();
  if (FEightBitChannels && FRedShift == 16 && FGreenShift == 8 && FBlueShift == 0) {
    // Nearly every screen: red, green and blue from the top byte down.
    WriteLayout<8>(colors, layout, out, [](TColor color) {
      const auto c = static_cast<std::uint32_t>(color);
      return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    });
  } else if (FEightBitChannels) {
    const int rs = FRedShift, gs = FGreenShift, bs = FBlueShift;
    WriteLayout<8>(colors, layout, out, [rs, gs, bs](TColor color) {
      const auto c = static_cast<std::uint32_t>(color);
      return ((c & 0xFF) << rs) | (((c >> 8) & 0xFF) << gs) | (((c >> 16) & 0xFF) << bs);
    });
  } else {
    WriteLayout<1>(colors, layout, out, [this](TColor color) {
      return FRed[GetRValue(color)] | FGreen[GetGValue(color)] | FBlue[GetBValue(color)];
    });
  }
  const std::size_t written = colors.size() * static_cast<std::size_t>(layout.BitsPerPixel / 8);
  std::fill(row.begin() + static_cast<std::ptrdiff_t>(std::min(written, row.size())), row.end(),
            std::uint8_t{0});
}

}  // namespace vcl::x11
