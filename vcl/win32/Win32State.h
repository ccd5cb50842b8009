// What the files of the backend that talk to Windows share: <windows.h> and the desktop's state.
// Only those files include this header; see Win32Desktop.h.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "Win32Desktop.h"

namespace vcl::win32 {

// A picture converted once into a DIB section, selected into a memory DC for BitBlt.
struct TKeptImage {
  const void* Key = nullptr;
  std::uint64_t Stamp = 0;
  HBITMAP Bitmap = nullptr;
  HDC Dc = nullptr;
  HGDIOBJ Previous = nullptr;  // what the memory DC held before the DIB section
};

// A paint that BeginPaint opened in the window procedure: it stays open while the class library
// handles the Paint message, so that its drawing goes to the paint's DC, clipped to the update
// area, and it ends before the next message is taken.
struct TOpenPaint {
  HWND Window = nullptr;
  PAINTSTRUCT Paint{};
};

struct TDesktop::TState {
  HINSTANCE Instance = nullptr;
  ATOM Class = 0;
  HICON Icon = nullptr;
  std::vector<HWND> Windows;
  std::deque<TMessage> Queue;  // what the window procedure made of the messages it was given
  HWND Captured = nullptr;     // the window that holds our capture, if any
  bool Placing = false;        // inside a call of ours that moves or sizes a window
  TOpenPaint Paint;
  std::vector<TKeptImage> Images;
};

// Marks the state while a call of ours moves or sizes a window: the WM_WINDOWPOSCHANGED that it
// sends is no news.
class TPlacing {
 public:
  explicit TPlacing(TDesktop::TState& state) : FState(state) { FState.Placing = true; }
  ~TPlacing() { FState.Placing = false; }
  TPlacing(const TPlacing&) = delete;
  TPlacing& operator=(const TPlacing&) = delete;

 private:
  TDesktop::TState& FState;
};

// Posted to the GUI thread (with no window) when the console asks the program to end.
inline constexpr UINT kEndMessage = WM_APP + 1;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void EndOpenPaint(TDesktop::TState& state);
void FreeImages(TDesktop::TState& state);
// Has Ctrl+C, Ctrl+Break, closing the console, log-off and shutdown sent to `thread` as
// kEndMessage (Win32Console.cpp).
void WatchConsole(DWORD thread);

std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);

}  // namespace vcl::win32
