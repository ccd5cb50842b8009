// A window system that records what the class library asks of it and delivers events that a
// test queues, so that forms and handlers can be tested without a display. Its clock stands
// still except while the loop waits: then it runs on to the next arrival or the deadline.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "vcl/WindowSystem.h"

class FakeWindowSystem final : public vcl::WindowSystem {
 public:
  struct Window {
    vcl::HWND Id = 0;
    vcl::TWindowParams Params;
    bool Shown = false;
    bool Shaped = false;
    std::vector<vcl::TRect> Shape;
    vcl::TPoint Position;
  };

  // Every call, one line each, e.g. "Move 1 250 110".
  std::vector<std::string> Calls;
  std::vector<Window> Windows;
  std::deque<vcl::TWindowEvent> Queue;
  unsigned long NextSerial = 1;
  // Events that come later, in the order of their times; each joins the queue when the loop
  // waits and the clock has reached it.
  struct Arrival {
    vcl::TTimePoint At;
    vcl::TWindowEvent Event;
  };
  std::deque<Arrival> Arrivals;
  vcl::TTimePoint Clock;
  // Like a window system whose moves are done when Move returns (SetWindowPos): no serial.
  bool MovesDoneAtOnce = false;

  Window& Only() { return Windows.at(0); }
  // Sets a pointer event's point in the window from where its window stands.
  void Locate(vcl::TWindowEvent& event) const;

  vcl::HWND CreateFormWindow(const vcl::TWindowParams& params) override;
  void DestroyWindow(vcl::HWND window) override;
  void SetFrame(vcl::HWND window, vcl::TWindowFrame frame) override;
  void SetClientSize(vcl::HWND window, int width, int height, vcl::TWindowSizing sizing) override;
  bool SetShape(vcl::HWND window, const std::vector<vcl::TRect>* rects) override;
  void Show(vcl::HWND window) override;
  void Invalidate(vcl::HWND window) override;
  // Moves at once, as the server would, and answers later: the serial is for the test's report.
  std::optional<unsigned long> Move(vcl::HWND window, vcl::TPoint topLeft) override;
  void CapturePointer(vcl::HWND window, unsigned long time) override;
  void ReleaseCapture(unsigned long time) override;
  void DrawBitmap(vcl::HWND window, const vcl::TBitmap& bitmap, vcl::TPoint at,
                  std::span<const vcl::TRect> clip) override;
  // Pointer events get their point in the window as the server would give it: from where the
  // window stands here (its last move), whatever the test put there (Locate).
  bool NextEvent(vcl::TWindowEvent& event) override;
  // Throws std::logic_error when the loop would wait for ever or spin.
  void WaitForEvents(std::optional<vcl::TTimePoint> deadline) override;
  vcl::TTimePoint Now() const override { return Clock; }

 private:
  Window* Find(vcl::HWND id);
};
