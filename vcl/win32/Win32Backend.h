// The Win32 backend of the class library: plain Win32 (user32 and gdi32) for windows, messages,
// regions and painting.
//
// What it implements: top-level windows of one class with the application's icon and no
// background brush, WS_POPUP with WS_EX_APPWINDOW for a frameless form, outlines through
// ExtCreateRegion and SetWindowRgn, painting from DIB sections kept per picture and copied with
// BitBlt inside BeginPaint, the pointer (three buttons, the side buttons and the wheel) with
// positions taken from each message's screen position, the capture as SetCapture, moves as one
// synchronous SetWindowPos (paced under Wine, whose window manager answers them later:
// Win32Moves.h), and the end of the program asked by WM_CLOSE, log-off
// (WM_QUERYENDSESSION, WM_ENDSESSION) and the console (Ctrl+C, Ctrl+Break, close). What it does
// not: keyboard input, DPI scaling, several monitors' own settings.
//
// Files: Win32WindowSystem.cpp implements the seam; Win32Formats.h makes the byte layouts that
// Windows takes (region data, DIB rows, icon images) without a Windows call; Win32Moves.h keeps
// the places the program set and tells echoes from news; Win32Desktop.h is the plain interface
// to the files that include <windows.h> (through Win32State.h): Win32Window.cpp (class, windows,
// outline, moves), Win32Messages.cpp (the window procedure, the queue, waiting), Win32Capture.cpp,
// Win32Paint.cpp, Win32Console.cpp, Win32Report.cpp (error lines and message boxes),
// Win32Text.cpp (UTF-8 and UTF-16) and Win32Platform.cpp (Platform.h for Windows).
#pragma once

#include <chrono>
#include <vector>

#include "Win32Desktop.h"
#include "Win32Moves.h"
#include "vcl/WindowSystem.h"

namespace vcl::win32 {

class Win32WindowSystem final : public WindowSystem {
 public:
  Win32WindowSystem();
  ~Win32WindowSystem() override;

  HWND CreateFormWindow(const TWindowParams& params) override;
  void DestroyWindow(HWND window) override;
  void SetFrame(HWND window, TWindowFrame frame) override;
  void SetClientSize(HWND window, int width, int height, TWindowSizing sizing) override;
  bool SetShape(HWND window, const std::vector<TRect>* rects) override;
  void Show(HWND window) override;
  void Invalidate(HWND window) override;
  std::optional<unsigned long> Move(HWND window, TPoint topLeft) override;
  void CapturePointer(HWND window, unsigned long time) override;
  void ReleaseCapture(unsigned long time) override;
  void DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                  std::span<const TRect> clip) override;
  bool NextEvent(TWindowEvent& event) override;
  void WaitForEvents(std::optional<TTimePoint> deadline) override;

 private:
  struct TWindow {
    HWND Handle = 0;
    TWindowFrame Frame = TWindowFrame::Framed;
    TWindowSizing Sizing = TWindowSizing::Resizable;
    bool Painted = false;
    // Where the program put the client area's top left lately, and what reports of it mean.
    TMoveLog Moves;
    TTimePoint LastMove;
  };
  TWindow* Find(HWND window);
  std::optional<unsigned long> PutAt(TWindow& window, TPoint topLeft, TMoveLog::TPaced paced);
  // Whether the message says something the class library must hear; Moved becomes a Configure
  // with `serial`.
  bool Keep(const TMessage& message, unsigned long& serial);

  // How long the echo of a window's last move is awaited before it is taken as answered: a window
  // manager that keeps up answers within a few milliseconds, and its answer may never be seen.
  static constexpr std::chrono::milliseconds kEchoPatience{4};
  // A window whose numbered moves have waited kEchoPatience, if any.
  TWindow* Overdue(TTimePoint now);

  TDesktop FDesktop;
  std::vector<TWindow> FWindows;
};

}  // namespace vcl::win32
