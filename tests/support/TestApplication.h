// An application object of its own for each test, on a recording window system, standing in
// for the global Application while the test runs.
#pragma once

#include <memory>

#include "FakeWindowSystem.h"
#include "vcl/Forms.h"

class TestApplication {
 public:
  TestApplication() : FSaved(vcl::Application) {
    auto backend = std::make_unique<FakeWindowSystem>();
    Windows = backend.get();
    App.SetWindowSystem(std::move(backend));
    vcl::Application = &App;
  }
  ~TestApplication() { vcl::Application = FSaved; }
  TestApplication(const TestApplication&) = delete;
  TestApplication& operator=(const TestApplication&) = delete;

  // Queues an event for the form's window and dispatches everything queued.
  void Deliver(vcl::TWindowEvent event) {
    if (event.Window == 0) event.Window = Windows->Only().Id;
    Windows->Queue.push_back(std::move(event));
    App.ProcessMessages();
  }

  vcl::TApplication App;
  FakeWindowSystem* Windows = nullptr;

 private:
  vcl::TApplication* FSaved;
};

// Events as the X11 backend reports them: screen coordinates, buttons held before the event; the
// recording window system adds the point in the window.
inline vcl::TWindowEvent PointerEvent(vcl::TWindowEventKind kind, vcl::TMouseButton button,
                                      int rootX, int rootY, vcl::TShiftState held,
                                      unsigned long time) {
  vcl::TWindowEvent event;
  event.Kind = kind;
  event.Button = button;
  event.Shift = held;
  event.PointerOnScreen = {rootX, rootY};
  event.Time = time;
  return event;
}
inline vcl::TWindowEvent MouseDown(vcl::TMouseButton button, int rootX, int rootY,
                                   vcl::TShiftState held = 0, unsigned long time = 0) {
  return PointerEvent(vcl::TWindowEventKind::MouseDown, button, rootX, rootY, held, time);
}
inline vcl::TWindowEvent MouseUp(vcl::TMouseButton button, int rootX, int rootY,
                                 vcl::TShiftState held = 0, unsigned long time = 0) {
  return PointerEvent(vcl::TWindowEventKind::MouseUp, button, rootX, rootY, held, time);
}
inline vcl::TWindowEvent MouseMove(int rootX, int rootY, vcl::TShiftState held = 0) {
  return PointerEvent(vcl::TWindowEventKind::MouseMove, vcl::TMouseButton::mbLeft, rootX, rootY,
                      held, 0);
}
// A report of where the window stands, made once the server had processed the request `serial`.
inline vcl::TWindowEvent Configure(vcl::TPoint position, unsigned long serial) {
  vcl::TWindowEvent event;
  event.Kind = vcl::TWindowEventKind::Configure;
  event.WindowPosition = position;
  event.Serial = serial;
  return event;
}
