// The class library's window system on Win32: its requests become calls of TDesktop, and the
// messages that TDesktop collects become its events. This file sees the class library and not
// <windows.h>; the files that talk to Windows see neither the class library nor this.
#include <stdexcept>
#include <utility>

#include "Win32Backend.h"
#include "Win32Formats.h"

namespace vcl::win32 {

namespace {

TStyle StyleOf(TWindowFrame frame, TWindowSizing sizing) {
  if (frame == TWindowFrame::Frameless) return TStyle::Popup;
  return sizing == TWindowSizing::Resizable ? TStyle::FramedResizable : TStyle::FramedFixed;
}

TPlainRect Plain(const TRect& r) {
  return {r.Left, r.Top, r.Right, r.Bottom};
}

TShiftState ShiftOf(unsigned keys) {
  // clang-format off
  static constexpr std::pair<unsigned, TShiftState> kKeys[] = {
      {kShift, ssShift}, {kCtrl, ssCtrl}, {kAlt, ssAlt},
      {kLeftButton, ssLeft}, {kMiddleButton, ssMiddle}, {kRightButton, ssRight},
  };
  // clang-format on
  TShiftState shift = 0;
  for (const auto& [key, state] : kKeys) {
    if (keys & key) shift |= state;
  }
  return shift;
}

TMouseButton MouseButtonOf(TButton button) {
  switch (button) {
    case TButton::Middle:
      return TMouseButton::mbMiddle;
    case TButton::Right:
      return TMouseButton::mbRight;
    case TButton::Left:
    case TButton::Other:
      break;
  }
  return TMouseButton::mbLeft;
}

TWindowEventKind KindOf(const TMessage& message) {
  const bool other = message.Button == TButton::Other;
  switch (message.Kind) {
    case TMessageKind::Paint:
      return TWindowEventKind::Paint;
    case TMessageKind::ButtonDown:
      return other ? TWindowEventKind::ExtraButtonDown : TWindowEventKind::MouseDown;
    case TMessageKind::ButtonUp:
      return other ? TWindowEventKind::ExtraButtonUp : TWindowEventKind::MouseUp;
    case TMessageKind::Motion:
      return TWindowEventKind::MouseMove;
    case TMessageKind::CaptureLost:
      return TWindowEventKind::CaptureLost;
    case TMessageKind::Moved:
      return TWindowEventKind::Configure;
    case TMessageKind::Close:
      return TWindowEventKind::CloseRequest;
    case TMessageKind::End:
      break;
  }
  return TWindowEventKind::EndRequest;
}

}  // namespace

Win32WindowSystem::Win32WindowSystem() = default;
Win32WindowSystem::~Win32WindowSystem() = default;

Win32WindowSystem::TWindow* Win32WindowSystem::Find(HWND window) {
  for (TWindow& w : FWindows) {
    if (w.Handle == window) return &w;
  }
  return nullptr;
}

HWND Win32WindowSystem::CreateFormWindow(const TWindowParams& params) {
  TWindowSpec spec;
  spec.Client = Plain(params.Bounds);
  spec.Style = StyleOf(params.Frame, params.Sizing);
  spec.Caption = params.Caption;
  if (params.Icon && params.Icon->Width > 0) {
    TIconImages icon = IconImages(*params.Icon);
    spec.IconWidth = params.Icon->Width;
    spec.IconHeight = params.Icon->Height;
    spec.IconColor = std::move(icon.Color);
    spec.IconMask = std::move(icon.Mask);
  }
  try {
    const HWND window = FDesktop.Make(spec);
    TWindow& w = FWindows.emplace_back();
    w.Handle = window;
    w.Frame = params.Frame;
    w.Sizing = params.Sizing;
    w.Moves = TMoveLog({params.Bounds.Left, params.Bounds.Top}, FDesktop.MovesAnsweredLater());
    return window;
  } catch (const std::runtime_error& error) {
    throw Exception(error.what());
  }
}

void Win32WindowSystem::DestroyWindow(HWND window) {
  if (!Find(window)) return;
  std::erase_if(FWindows, [window](const TWindow& w) { return w.Handle == window; });
  FDesktop.Destroy(window);
}

void Win32WindowSystem::SetFrame(HWND window, TWindowFrame frame) {
  TWindow* w = Find(window);
  if (!w || w->Frame == frame) return;
  w->Frame = frame;
  FDesktop.Restyle(window, StyleOf(w->Frame, w->Sizing));
}

void Win32WindowSystem::SetClientSize(HWND window, int width, int height, TWindowSizing sizing) {
  TWindow* w = Find(window);
  if (!w) return;
  if (w->Sizing != sizing) {
    w->Sizing = sizing;
    FDesktop.Restyle(window, StyleOf(w->Frame, w->Sizing));
  }
  FDesktop.Resize(window, width, height);
}

bool Win32WindowSystem::SetShape(HWND window, const std::vector<TRect>* rects) {
  std::optional<std::string> refused;
  if (rects) {
    const std::vector<std::uint8_t> data = RegionData(*rects);
    refused = FDesktop.Shape(window, &data);
  } else {
    refused = FDesktop.Shape(window, nullptr);
  }
  if (refused) {
    ReportError("the window cannot take its outline: " + *refused);
    return false;
  }
  return true;
}

void Win32WindowSystem::Show(HWND window) {
  FDesktop.Show(window);
}

void Win32WindowSystem::Invalidate(HWND window) {
  FDesktop.Invalidate(window);
}

std::optional<unsigned long> Win32WindowSystem::Move(HWND window, TPoint topLeft) {
  TWindow* w = Find(window);
  if (!w) return std::nullopt;
  return PutAt(*w, topLeft, TMoveLog::TPaced::Yes);
}

std::optional<unsigned long> Win32WindowSystem::PutAt(TWindow& window, TPoint topLeft,
                                                      TMoveLog::TPaced paced) {
  // SetWindowPos returns once the window stands there; only a window manager that answers
  // later leaves something to wait for.
  FDesktop.Move(window.Handle, topLeft.X, topLeft.Y);
  window.LastMove = std::chrono::steady_clock::now();
  return window.Moves.Made(topLeft, paced);
}

bool Win32WindowSystem::Keep(const TMessage& message, unsigned long& serial) {
  TWindow* w = Find(message.Window);
  if (message.Kind == TMessageKind::Paint && w && !w->Painted) {
    w->Painted = true;
    // A window manager may have put the new window somewhere of its own choosing (Wine then
    // takes its word): asked once more, here and only here, as every later choice of the window
    // manager or the user stands.
    TPoint at;
    FDesktop.Where(w->Handle, at.X, at.Y);
    if (at != w->Moves.Origin()) PutAt(*w, w->Moves.Origin(), TMoveLog::TPaced::No);
  }
  if (message.Kind != TMessageKind::Moved) return true;
  // Before the first paint: the window manager's first placement, answered above.
  if (!w || !w->Painted) return false;
  const TMoveLog::TVerdict verdict = w->Moves.Reported({message.ScreenX, message.ScreenY});
  serial = verdict.Serial;
  return verdict.Kind != TMoveLog::TReport::Drop;
}

void Win32WindowSystem::CapturePointer(HWND window, unsigned long /*time*/) {
  FDesktop.Capture(window);
}

void Win32WindowSystem::ReleaseCapture(unsigned long /*time*/) {
  // Windows takes no hold of the pointer by itself, so there is only our capture to end.
  FDesktop.Release();
}

void Win32WindowSystem::DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                                   std::span<const TRect> clip) {
  const int width = bitmap.Width();
  if (width <= 0 || bitmap.Height() <= 0) return;
  std::vector<TPlainRect> plain;
  plain.reserve(clip.size());
  for (const TRect& r : clip) plain.push_back(Plain(r));
  const auto fill = [&bitmap, width](std::uint8_t* rows, std::size_t stride) {
    WriteDibRows(bitmap.ScanPixels(), width, rows, stride);
  };
  if (const auto refused = FDesktop.Draw(window, &bitmap, bitmap.ContentStamp(), width,
                                         bitmap.Height(), fill, at.X, at.Y, plain)) {
    ReportError(*refused);
  }
}

bool Win32WindowSystem::NextEvent(TWindowEvent& event) {
  TMessage message;
  unsigned long serial = 0;
  do {
    if (!FDesktop.Next(message)) {
      TWindow* w = Overdue(std::chrono::steady_clock::now());
      if (!w) return false;
      event = TWindowEvent{};
      event.Kind = TWindowEventKind::Configure;
      event.Window = w->Handle;
      event.WindowPosition = w->Moves.Origin();
      event.Serial = w->Moves.GiveUp().Serial;
      return true;
    }
  } while (!Keep(message, serial));
  event = TWindowEvent{};
  event.Kind = KindOf(message);
  event.Window = message.Window;
  event.Button = MouseButtonOf(message.Button);
  event.Shift = ShiftOf(message.Keys);
  event.PointerOnScreen = {message.ScreenX, message.ScreenY};
  // Where the program put the window, not where Wine believes it stands: under a reparenting
  // window manager Wine takes the manager's late reports of earlier moves for a moment.
  if (const TWindow* w = Find(message.Window)) {
    const TPoint origin = w->Moves.Origin();
    event.PointerInWindow = {message.ScreenX - origin.X, message.ScreenY - origin.Y};
  }
  event.WindowPosition = {message.ScreenX, message.ScreenY};  // Moved
  event.Serial = serial;
  event.Time = message.Time;
  for (const TPlainRect& r : message.Rects)
    event.Rects.push_back({r.Left, r.Top, r.Right, r.Bottom});
  return true;
}

Win32WindowSystem::TWindow* Win32WindowSystem::Overdue(TTimePoint now) {
  for (TWindow& w : FWindows) {
    if (w.Moves.Awaiting() && now >= w.LastMove + kEchoPatience) return &w;
  }
  return nullptr;
}

void Win32WindowSystem::WaitForEvents(std::optional<TTimePoint> deadline) {
  for (const TWindow& w : FWindows) {
    if (!w.Moves.Awaiting()) continue;
    const TTimePoint due = w.LastMove + kEchoPatience;
    if (!deadline || due < *deadline) deadline = due;
  }
  FDesktop.Wait(deadline);
}

}  // namespace vcl::win32

namespace vcl {

// The one place where the class library's backend is chosen: the program links this one.
std::unique_ptr<WindowSystem> OpenWindowSystem() {
  try {
    return std::make_unique<win32::Win32WindowSystem>();
  } catch (const std::runtime_error& error) {
    throw Exception(error.what());
  }
}

}  // namespace vcl
