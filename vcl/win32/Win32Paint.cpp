// Painting: a picture converted once into a DIB section that the desktop keeps, and copied with
// BitBlt to the DC of the paint in progress (or, outside a paint, the window's own DC).
#include <algorithm>

#include "Win32State.h"

namespace vcl::win32 {

namespace {

void Forget(TKeptImage& image) {
  SelectObject(image.Dc, image.Previous);
  DeleteDC(image.Dc);
  DeleteObject(image.Bitmap);
}

// A region of the rectangles, for clipping; null when there are none.
HRGN ClipRegion(std::span<const TPlainRect> clip) {
  if (clip.empty()) return nullptr;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  HRGN part = CreateRectRgn(0, 0, 0, 0);
  for (const TPlainRect& r : clip) {
    SetRectRgn(part, r.Left, r.Top, r.Right, r.Bottom);
    CombineRgn(region, region, part, RGN_OR);
  }
  DeleteObject(part);
  return region;
}

}  // namespace

void EndOpenPaint(TDesktop::TState& state) {
  if (!state.Paint.Window) return;
  EndPaint(state.Paint.Window, &state.Paint.Paint);
  state.Paint = {};
}

void FreeImages(TDesktop::TState& state) {
  for (TKeptImage& image : state.Images) Forget(image);
  state.Images.clear();
}

std::optional<std::string> TDesktop::Draw(TWindowHandle handle, const void* key,
                                          std::uint64_t stamp, int width, int height,
                                          const TFillRows& fill, int x, int y,
                                          std::span<const TPlainRect> clip) {
  auto kept = std::find_if(FState->Images.begin(), FState->Images.end(),
                           [key](const TKeptImage& image) { return image.Key == key; });
  if (kept != FState->Images.end() && kept->Stamp != stamp) {
    Forget(*kept);
    FState->Images.erase(kept);
    kept = FState->Images.end();
  }
  if (kept == FState->Images.end()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
      return "cannot keep a " + std::to_string(width) + " by " + std::to_string(height) +
             " bitmap for the screen: " + LastErrorText();
    }
    fill(static_cast<std::uint8_t*>(bits), static_cast<std::size_t>(width) * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    FState->Images.push_back({key, stamp, bitmap, dc, previous});
    kept = FState->Images.end() - 1;
  }

  HWND window = reinterpret_cast<HWND>(handle);
  const bool painting = FState->Paint.Window == window;
  HDC target = painting ? FState->Paint.Paint.hdc : GetDC(window);
  if (!target) return std::nullopt;
  // Within a paint the DC is clipped to the update area already; the rectangles only narrow it.
  HRGN region = ClipRegion(clip);
  if (region) {
    SelectClipRgn(target, region);
    DeleteObject(region);
  }
  BitBlt(target, x, y, width, height, kept->Dc, 0, 0, SRCCOPY);
  if (region) SelectClipRgn(target, nullptr);
  if (!painting) ReleaseDC(window, target);
  return std::nullopt;
}

}  // namespace vcl::win32
