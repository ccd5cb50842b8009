// The Win32 side of the backend: windows, their messages, capture, painting and the end of the
// session, in plain types only.
//
// The files that include <windows.h> (Win32Window.cpp, Win32Messages.cpp, Win32Paint.cpp,
// Win32Console.cpp, Win32Report.cpp) see this header and nothing of the class library, whose
// names (CreateWindow, RGB, RGN_OR, FindResource, ...) <windows.h> defines as macros.
// Win32WindowSystem.cpp turns the class library's requests into calls of TDesktop and its
// messages into the class library's events.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl::win32 {

// An HWND, as the class library holds it.
using TWindowHandle = std::uintptr_t;

struct TPlainRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

enum class TStyle { FramedResizable, FramedFixed, Popup };

struct TWindowSpec {
  TPlainRect Client;  // on the screen
  TStyle Style = TStyle::FramedResizable;
  std::string Caption;  // UTF-8
  // The class icon: top-down rows of 32-bit BGRA and a 1-bit mask (set where transparent) in
  // rows of whole 16-bit words; empty for none.
  int IconWidth = 0;
  int IconHeight = 0;
  std::vector<std::uint8_t> IconColor;
  std::vector<std::uint8_t> IconMask;
};

enum class TMessageKind {
  Paint,        // Rects
  ButtonDown,   // Button, Keys, Screen, Time
  ButtonUp,     // Button, Keys, Screen, Time
  Motion,       // Keys, Screen, Time
  CaptureLost,  // the capture went elsewhere without our release
  Moved,        // something else moved the window: Screen is its client area's top left now
  Close,        // WM_CLOSE: the taskbar, Alt+F4, another program
  End,          // log-off, shutdown, or the console asks the program to end; no Window
};

enum class TButton { Left, Middle, Right, Other };  // Other: the side buttons and the wheel

// The keys and buttons held before the message.
enum TKeys : unsigned {
  kShift = 1u << 0,
  kCtrl = 1u << 1,
  kAlt = 1u << 2,
  kLeftButton = 1u << 3,
  kMiddleButton = 1u << 4,
  kRightButton = 1u << 5,
};

struct TMessage {
  TMessageKind Kind = TMessageKind::Paint;
  TWindowHandle Window = 0;
  TButton Button = TButton::Left;
  unsigned Keys = 0;
  int ScreenX = 0;  // the pointer on the screen when the message was posted
  int ScreenY = 0;
  unsigned long Time = 0;  // milliseconds
  std::vector<TPlainRect> Rects;
};

// Fills a DIB section's rows (top-down, 32-bit BGRA) at `bits`, `stride` bytes apart.
using TFillRows = std::function<void(std::uint8_t* bits, std::size_t stride)>;

class TDesktop {
 public:
  // Registers nothing yet; throws std::runtime_error with one line when there is no desktop to
  // show windows on.
  TDesktop();
  ~TDesktop();
  TDesktop(const TDesktop&) = delete;
  TDesktop& operator=(const TDesktop&) = delete;

  // A hidden window; throws std::runtime_error with one line when Windows refuses it.
  TWindowHandle Make(const TWindowSpec& spec);
  void Destroy(TWindowHandle window);
  void Restyle(TWindowHandle window, TStyle style);
  void Resize(TWindowHandle window, int width, int height);
  // RGNDATA bytes, or none for no outline; the error's text when the region is refused.
  std::optional<std::string> Shape(TWindowHandle window, const std::vector<std::uint8_t>* data);
  void Show(TWindowHandle window);
  void Invalidate(TWindowHandle window);
  // The client area's new top-left corner; the window stands there when this returns.
  void Move(TWindowHandle window, int x, int y);
  // Whether moves may be answered after Move returns: Wine on an X desktop, where a window
  // manager answers each of them in its own time.
  bool MovesAnsweredLater() const;
  // Where the client area's top-left corner stands, as Windows (or Wine) believes.
  void Where(TWindowHandle window, int& x, int& y) const;
  void Capture(TWindowHandle window);
  void Release();
  // Copies a `width` by `height` image, kept under `key` while its `stamp` stays the same and
  // filled by `fill` when it changes, to (x, y) of the window, clipped to `clip` unless empty.
  // The error's text when the image cannot be kept.
  std::optional<std::string> Draw(TWindowHandle window, const void* key, std::uint64_t stamp,
                                  int width, int height, const TFillRows& fill, int x, int y,
                                  std::span<const TPlainRect> clip);

  bool Next(TMessage& message);
  void Wait(std::optional<std::chrono::steady_clock::time_point> deadline);

  // For the window procedure (Win32Messages.cpp).
  struct TState;

 private:
  std::unique_ptr<TState> FState;
};

// The reason of the last failed Windows call (GetLastError), in one line of UTF-8.
std::string LastErrorText();

// Writes the line (with its newline) to standard error when the process has one (a console, a
// pipe or a file), otherwise shows it in a message box. Allocates nothing on standard error.
void ShowErrorLine(std::string_view line) noexcept;

// The program file's name without its folder and extension: "toadstool".
std::string ProgramFileName();

}  // namespace vcl::win32
