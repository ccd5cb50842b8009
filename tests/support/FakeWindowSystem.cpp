/*
 * Stands in for a display: window requests are logged as text lines in Calls, and many also update
 * the stored window record, so a test can check both the order of requests and the resulting
 * state. Events go the other way, from Arrivals through WaitForEvents into Queue and out through
 * NextEvent, which works out a pointer's place in its window from the last move. Time passes only
 * inside WaitForEvents, so a test never really sleeps.
 */
#include "FakeWindowSystem.h"

#include <algorithm>
#include <stdexcept>

using namespace vcl;

// The pointer leads into the Windows vector, so the next CreateFormWindow may leave it dangling;
// use it at once. An unknown id throws, so callers need no null check.
FakeWindowSystem::Window* FakeWindowSystem::Find(HWND id) {
  for (Window& w : Windows) {
    if (w.Id == id) return &w;
  }
  throw std::logic_error("no such window");
}

HWND FakeWindowSystem::CreateFormWindow(const TWindowParams& params) {
  Window w;
  // Ids start at 1 because TestApplication::Deliver reads 0 as "no window given". They stay unique
  // as long as entries are not removed from Windows; DestroyWindow only logs.
  w.Id = Windows.size() + 1;
  w.Params = params;
  w.Position = {params.Bounds.Left, params.Bounds.Top};
  Windows.push_back(w);
  Calls.push_back("CreateFormWindow " + std::to_string(params.Bounds.Left) + " " +
                  std::to_string(params.Bounds.Top) + " " + std::to_string(params.Bounds.Width()) +
                  " " + std::to_string(params.Bounds.Height()) +
                  (params.Frame == TWindowFrame::Frameless ? " borderless" : ""));
  return w.Id;
}

void FakeWindowSystem::DestroyWindow(HWND window) {
  Calls.push_back("DestroyWindow " + std::to_string(window));
}

void FakeWindowSystem::SetFrame(HWND window, TWindowFrame frame) {
  Find(window)->Params.Frame = frame;
  Calls.push_back(std::string("SetFrame ") +
                  (frame == TWindowFrame::Frameless ? "frameless" : "framed"));
}

void FakeWindowSystem::SetClientSize(HWND window, int width, int height, TWindowSizing sizing) {
  // The corner stays as given at creation: Left 100 and width 300 give Right 400. Move changes
  // Position, not these bounds.
  TRect& b = Find(window)->Params.Bounds;
  b.Right = b.Left + width;
  b.Bottom = b.Top + height;
  Calls.push_back("SetClientSize " + std::to_string(width) + " " + std::to_string(height) +
                  (sizing == TWindowSizing::Fixed ? " fixed" : ""));
}

bool FakeWindowSystem::SetShape(HWND window, const std::vector<TRect>* rects) {
  Window* w = Find(window);
  // Null removes the shape, while an empty list still counts as a shape and is logged as "SetShape
  // 0".
  w->Shaped = rects != nullptr;
  w->Shape = rects ? *rects : std::vector<TRect>{};
  Calls.push_back(rects ? "SetShape " + std::to_string(rects->size()) : "SetShape none");
  return true;
}

void FakeWindowSystem::Show(HWND window) {
  Find(window)->Shown = true;
  Calls.push_back("Show");
}

void FakeWindowSystem::Invalidate(HWND) {
  Calls.push_back("Invalidate");
}

std::optional<unsigned long> FakeWindowSystem::Move(HWND window, TPoint topLeft) {
  Find(window)->Position = topLeft;
  Calls.push_back("Move " + std::to_string(topLeft.X) + " " + std::to_string(topLeft.Y));
  // This path uses up no serial, so the numbering does not advance.
  if (MovesDoneAtOnce) return std::nullopt;
  return NextSerial++;
}

void FakeWindowSystem::CapturePointer(HWND window, unsigned long time) {
  Calls.push_back("CapturePointer " + std::to_string(window) + " " + std::to_string(time));
}

void FakeWindowSystem::ReleaseCapture(unsigned long time) {
  Calls.push_back("ReleaseCapture " + std::to_string(time));
}

void FakeWindowSystem::DrawBitmap(HWND, const TBitmap& bitmap, TPoint at,
                                  std::span<const TRect> clip) {
  Calls.push_back("DrawBitmap " + std::to_string(bitmap.Width()) + "x" +
                  std::to_string(bitmap.Height()) + " at " + std::to_string(at.X) + " " +
                  std::to_string(at.Y) + " clip " + std::to_string(clip.size()));
}

bool FakeWindowSystem::NextEvent(TWindowEvent& event) {
  if (Queue.empty()) return false;
  event = Queue.front();
  Queue.pop_front();
  Locate(event);
  return true;
}

void FakeWindowSystem::Locate(TWindowEvent& event) const {
  switch (event.Kind) {
    case TWindowEventKind::MouseDown:
    case TWindowEventKind::MouseUp:
    case TWindowEventKind::MouseMove:
    case TWindowEventKind::ExtraButtonDown:
    case TWindowEventKind::ExtraButtonUp:
      break;
    default:
      return;
  }
  for (const Window& w : Windows) {
    if (w.Id != event.Window) continue;
    // A pointer at 260,130 on screen over a window at 250,110 becomes 10,20. An event whose window
    // is unknown keeps the point it came with.
    event.PointerInWindow = {event.PointerOnScreen.X - w.Position.X,
                             event.PointerOnScreen.Y - w.Position.Y};
  }
}

void FakeWindowSystem::WaitForEvents(std::optional<TTimePoint> deadline) {
  if (!Queue.empty()) return;
  // A real loop would spin here, waking at once again and again.
  if (deadline && *deadline <= Clock) throw std::logic_error("the loop waits for a past deadline");
  // An arrival due exactly at the deadline still wins. One arrival joins per wait, even if the
  // next has the same time.
  if (!Arrivals.empty() && (!deadline || Arrivals.front().At <= *deadline)) {
    // An arrival dated before the present is delivered without turning the clock back.
    Clock = std::max(Clock, Arrivals.front().At);
    Queue.push_back(std::move(Arrivals.front().Event));
    Arrivals.pop_front();
  } else if (deadline) {
    Clock = std::max(Clock, *deadline);
  } else {
    throw std::logic_error("the loop waits for an event that never comes");
  }
}

// The unit tests run on this double; a test that asks the application to open a display gets
// an empty one.
std::unique_ptr<WindowSystem> vcl::OpenWindowSystem() {
  return std::make_unique<FakeWindowSystem>();
}
