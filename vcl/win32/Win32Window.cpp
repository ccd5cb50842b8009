// Top-level windows: the window class with the icon, creation, styles, outline and moves.
//
// The class library places a window by its client area; a framed window's outer rectangle is
// found from it with AdjustWindowRectEx. The frameless window of the program is a WS_POPUP,
// whose client area is the whole window.
#include <algorithm>
#include <stdexcept>

#include "Win32State.h"

namespace vcl::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TFormWindow";
// A taskbar button even for a popup. Wine also makes a window without it that is shown
// unactivated override-redirect, which no window manager then sees.
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

DWORD StyleBits(TStyle style) {
  switch (style) {
    case TStyle::FramedResizable:
      return WS_OVERLAPPEDWINDOW;
    case TStyle::FramedFixed:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case TStyle::Popup:
      break;
  }
  return WS_POPUP;
}

RECT OuterRect(HWND window, RECT client) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  AdjustWindowRectEx(&client, style, FALSE, kExStyle);
  return client;
}

HWND Hwnd(TWindowHandle window) {
  return reinterpret_cast<HWND>(window);
}

HICON MakeIcon(const TWindowSpec& spec) {
  if (spec.IconWidth <= 0 || spec.IconHeight <= 0) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = spec.IconWidth;
  header.bV5Height = -spec.IconHeight;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  std::copy(spec.IconColor.begin(), spec.IconColor.end(), static_cast<std::uint8_t*>(bits));
  HBITMAP mask = CreateBitmap(spec.IconWidth, spec.IconHeight, 1, 1, spec.IconMask.data());
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

}  // namespace

TDesktop::TDesktop() : FState(std::make_unique<TState>()) {
  // Wine without a display, or a service without an interactive desktop, has no screen.
  if (GetSystemMetrics(SM_CXSCREEN) <= 0 || GetSystemMetrics(SM_CYSCREEN) <= 0) {
    throw std::runtime_error("there is no desktop to show a window on");
  }
  FState->Instance = GetModuleHandleW(nullptr);
  WatchConsole(GetCurrentThreadId());
}

TDesktop::~TDesktop() {
  EndOpenPaint(*FState);
  for (HWND window : std::vector<HWND>(FState->Windows))
    Destroy(reinterpret_cast<TWindowHandle>(window));
  FreeImages(*FState);
  if (FState->Class) UnregisterClassW(kClassName, FState->Instance);
  if (FState->Icon) DestroyIcon(FState->Icon);
}

TWindowHandle TDesktop::Make(const TWindowSpec& spec) {
  if (!FState->Class) {
    // One class for every form, made with the first: it carries the application's icon, and
    // no background brush, so that nothing is filled in before the first paint.
    FState->Icon = MakeIcon(spec);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = FState->Instance;
    windowClass.hIcon = FState->Icon;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kClassName;
    FState->Class = RegisterClassExW(&windowClass);
    if (!FState->Class)
      throw std::runtime_error("cannot register the window class: " + LastErrorText());
  }
  const DWORD style = StyleBits(spec.Style);
  RECT outer{spec.Client.Left, spec.Client.Top, spec.Client.Right, spec.Client.Bottom};
  AdjustWindowRectEx(&outer, style, FALSE, kExStyle);
  HWND window = CreateWindowExW(kExStyle, kClassName, Wide(spec.Caption).c_str(), style, outer.left,
                                outer.top, std::max(1L, outer.right - outer.left),
                                std::max(1L, outer.bottom - outer.top), nullptr, nullptr,
                                FState->Instance, FState.get());
  if (!window) throw std::runtime_error("cannot create a window: " + LastErrorText());
  FState->Windows.push_back(window);
  return reinterpret_cast<TWindowHandle>(window);
}

void TDesktop::Destroy(TWindowHandle handle) {
  HWND window = Hwnd(handle);
  if (FState->Paint.Window == window) EndOpenPaint(*FState);
  if (FState->Captured == window) Release();
  std::erase(FState->Windows, window);
  // Hidden first: with no window manager, Wine waits for one to confirm that a shown window is
  // gone before DestroyWindow returns.
  ShowWindow(window, SW_HIDE);
  DestroyWindow(window);
}

void TDesktop::Restyle(TWindowHandle handle, TStyle style) {
  HWND window = Hwnd(handle);
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const TPlacing placing(*FState);
  const LONG_PTR visible = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(StyleBits(style)) | visible);
  // The client area stays where it was, and the frame is redrawn or dropped.
  const RECT outer = OuterRect(window, client);
  SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left,
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TDesktop::Resize(TWindowHandle handle, int width, int height) {
  HWND window = Hwnd(handle);
  const TPlacing placing(*FState);
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  client.right = client.left + std::max(1, width);
  client.bottom = client.top + std::max(1, height);
  const RECT outer = OuterRect(window, client);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<std::string> TDesktop::Shape(TWindowHandle handle,
                                           const std::vector<std::uint8_t>* data) {
  static_assert(sizeof(RGNDATAHEADER) == 32 && sizeof(RECT) == 16);
  HRGN region = nullptr;
  if (data) {
    // The rectangles are already sorted into bands, as a region keeps them: one call.
    region = ExtCreateRegion(nullptr, static_cast<DWORD>(data->size()),
                             reinterpret_cast<const RGNDATA*>(data->data()));
    if (!region) return "cannot make a region of the outline: " + LastErrorText();
  }
  // From here on the window owns the region. A hidden window has nothing to redraw; the class
  // library asks for a repaint itself.
  if (!SetWindowRgn(Hwnd(handle), region, FALSE)) {
    const std::string reason = LastErrorText();
    if (region) DeleteObject(region);
    return reason;
  }
  return std::nullopt;
}

void TDesktop::Show(TWindowHandle handle) {
  // Activated: see kExStyle.
  const TPlacing placing(*FState);
  ShowWindow(Hwnd(handle), SW_SHOW);
}

void TDesktop::Invalidate(TWindowHandle handle) {
  InvalidateRect(Hwnd(handle), nullptr, FALSE);
}

void TDesktop::Move(TWindowHandle handle, int x, int y) {
  HWND window = Hwnd(handle);
  const TPlacing placing(*FState);
  RECT client{x, y, x + 1, y + 1};
  const RECT outer = OuterRect(window, client);
  // Synchronous: when this returns, the window stands there.
  SetWindowPos(window, nullptr, outer.left, outer.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TDesktop::MovesAnsweredLater() const {
  // Wine's own export, the way to tell it from Windows.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void TDesktop::Where(TWindowHandle handle, int& x, int& y) const {
  POINT origin{0, 0};
  ClientToScreen(Hwnd(handle), &origin);
  x = origin.x;
  y = origin.y;
}

}  // namespace vcl::win32
