// The form's window and pointer delivery, and the application's message loop.
#include "Forms.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>

#include "FormReader.h"
#include "Regions.h"
#include "Resources.h"
#include "x11/X11WindowSystem.h"

namespace vcl {

namespace {

// The form of an application that has this window.
TForm* FormOf(const TApplication& application, HWND window) {
  for (std::size_t i = 0; i < application.ComponentCount(); ++i) {
    auto* form = dynamic_cast<TForm*>(application.Components(i));
    if (form && form->HandleAllocated() && form->Handle() == window) return form;
  }
  return nullptr;
}

TShiftState ShiftOf(TMouseButton button) {
  switch (button) {
    case TMouseButton::mbLeft:
      return ssLeft;
    case TMouseButton::mbRight:
      return ssRight;
    case TMouseButton::mbMiddle:
      break;
  }
  return ssMiddle;
}

// A form belongs to the application that owns it; any other form to the global one.
TApplication& ApplicationOf(TComponent* owner) {
  auto* application = dynamic_cast<TApplication*>(owner);
  return application ? *application : *Application;
}

TApplication& TheApplication() {
  static TApplication application;
  return application;
}

}  // namespace

TApplication* Application = &TheApplication();

// Draws into the form's window, limited to the area being painted.
class TForm::TFormCanvas final : public TCanvas {
 public:
  explicit TFormCanvas(TForm& form) : FForm(form) {}

 protected:
  void DrawBitmap(int X, int Y, const TBitmap& bitmap) override {
    if (!FForm.HandleAllocated() || bitmap.Width() == 0 || bitmap.Height() == 0) return;
    static const std::vector<TRect> kUnclipped;
    const std::vector<TRect>& clip = FForm.FPaintRects ? *FForm.FPaintRects : kUnclipped;
    FForm.Windows().DrawBitmap(FForm.FHandle, bitmap, {X, Y}, clip);
  }

 private:
  TForm& FForm;
};

TForm::TForm(TComponent* AOwner)
    : TControl(AOwner),
      FApplication(ApplicationOf(AOwner)),
      FCanvas(std::make_unique<TFormCanvas>(*this)) {}

TForm::~TForm() {
  if (FHandle) Windows().DestroyWindow(FHandle);
  if (FRegion) DeleteObject(FRegion);
}

WindowSystem& TForm::Windows() const {
  return FApplication.Windows();
}

HWND TForm::Handle() {
  if (!FHandle) {
    const bool borderless = FBorderStyle == TFormBorderStyle::bsNone;
    TWindowParams params{.Bounds = {FLeft, FTop, FLeft + FWidth, FTop + FHeight},
                         .Borderless = borderless,
                         .FixedSize = borderless,
                         .Caption = FCaption,
                         .Icon = &FApplication.Icon()};
    FHandle = Windows().CreateWindow(params);
  }
  return FHandle;
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
  FBorderStyle = value;
  if (FHandle) {
    const bool borderless = value == TFormBorderStyle::bsNone;
    Windows().SetBorderless(FHandle, borderless);
    Windows().SetClientSize(FHandle, FWidth, FHeight, borderless);
  }
}

void TForm::SetLeft(int value) {
  if (value == FLeft) return;
  FLeft = value;
  SendPosition();
}

void TForm::SetTop(int value) {
  if (value == FTop) return;
  FTop = value;
  SendPosition();
}

void TForm::SetWidth(int value) {
  FWidth = value;
  if (FHandle) {
    Windows().SetClientSize(FHandle, FWidth, FHeight, FBorderStyle == TFormBorderStyle::bsNone);
  }
}

void TForm::SetHeight(int value) {
  FHeight = value;
  if (FHandle) {
    Windows().SetClientSize(FHandle, FWidth, FHeight, FBorderStyle == TFormBorderStyle::bsNone);
  }
}

void TForm::SendPosition() {
  if (!FHandle) return;
  const TPoint position{FLeft, FTop};
  FPosition.Sent(position, Windows().Move(FHandle, position));
}

void TForm::Show() {
  Windows().Show(Handle());
  FShown = true;
}

void TForm::Close() {
  FApplication.Terminate();
}

void TForm::SetProperty(std::string_view name, const TPropertyValue& value) {
  auto color = [&]() {
    TColor c{};
    if (value.Kind == TPropertyValue::TKind::Integer)
      return static_cast<TColor>(value.AsInteger(name));
    if (!IdentToColor(value.AsIdentifier(name), c)) {
      throw EReadError("the colour " + value.Text + " is unknown");
    }
    return c;
  };
  if (name == "Caption") {
    FCaption = value.AsString(name);
  } else if (name == "Color") {
    FColor = color();
  } else if (name == "Font.Charset") {
    if (value.Kind == TPropertyValue::TKind::Integer) {
      FFont.Charset = value.AsInteger(name);
    } else if (value.AsIdentifier(name) == "DEFAULT_CHARSET") {
      FFont.Charset = DEFAULT_CHARSET;
    } else {
      throw EReadError("the character set " + value.Text + " is unknown");
    }
  } else if (name == "Font.Color") {
    FFont.Color = color();
  } else if (name == "Font.Height") {
    FFont.Height = value.AsInteger(name);
  } else if (name == "Font.Name") {
    FFont.Name = value.AsString(name);
  } else if (name == "Font.Style") {
    if (value.Kind != TPropertyValue::TKind::Set) throw EReadError("Font.Style needs a set");
    FFont.Style = value.Items;
  } else if (name == "OldCreateOrder") {
    FOldCreateOrder = value.AsBoolean(name);
  } else if (name == "PixelsPerInch") {
    FPixelsPerInch = value.AsInteger(name);
  } else if (name == "TextHeight") {
    // No text is drawn, so a system whose fonts measure otherwise scales nothing.
    FTextHeight = value.AsInteger(name);
  } else {
    TControl::SetProperty(name, value);
  }
}

void TForm::AfterConstruction() {
  if (!OnCreate) return;
  try {
    OnCreate(this);
  } catch (const std::exception& error) {
    FApplication.ShowException(error);
  }
}

void TForm::HandleEvent(const TWindowEvent& event) {
  switch (event.Kind) {
    case TWindowEventKind::Paint:
      Paint(event.Rects);
      break;
    case TWindowEventKind::MouseDown:
      MouseButton(event, /*press=*/true);
      break;
    case TWindowEventKind::MouseUp:
      MouseButton(event, /*press=*/false);
      break;
    case TWindowEventKind::MouseMove:
      if (OnMouseMove) {
        const TPoint at = ClientOf(event.Root);
        OnMouseMove(this, event.Shift, at.X, at.Y);
      }
      break;
    case TWindowEventKind::Configure:
      if (const auto position = FPosition.Report(event.Root, event.Serial)) {
        FLeft = position->X;
        FTop = position->Y;
      }
      break;
    case TWindowEventKind::CloseRequest:
      Close();
      break;
  }
}

void TForm::Paint(const std::vector<TRect>& rects) {
  if (!OnPaint) return;
  struct TPaintScope {
    TForm& Form;
    ~TPaintScope() { Form.FPaintRects = nullptr; }
  } scope{*this};
  FPaintRects = &rects;
  OnPaint(this);
}

void TForm::MouseButton(const TWindowEvent& event, bool press) {
  const TMouseButton button = event.Button;
  const TShiftState flag = ShiftOf(button);
  TShiftState shift = press ? event.Shift | flag : event.Shift & ~flag;
  // Coordinates come from the pointer's place on the screen and the position as we last set
  // it: events still queued from before a move carry window-relative positions that the move
  // has made stale, and using those would make a dragged window shake and drift.
  const TPoint at = ClientOf(event.Root);
  const TPointerCapture::TAction action =
      press ? FCapture.Press(button, event.Root, event.Time)
            : FCapture.Release(button, shift & (ssLeft | ssRight | ssMiddle));
  if (action.ReleasePointer) Windows().ReleasePointer();
  if (action.DoubleClick) shift |= ssDouble;
  const TMouseEvent& handler = press ? OnMouseDown : OnMouseUp;
  if (handler) handler(this, button, shift, at.X, at.Y);
}

void TForm::AdoptRegion(HRGN region, bool redraw) {
  if (FRegion && FRegion != region) DeleteObject(FRegion);
  FRegion = region;
  const TRegion* shape = RegionOf(region);
  if (shape) {
    const std::vector<TRect> rects(shape->Rects().begin(), shape->Rects().end());
    Windows().SetShape(Handle(), &rects);
  } else {
    Windows().SetShape(Handle(), nullptr);
  }
  if (redraw && FShown) Windows().Invalidate(FHandle);
}

int SetWindowRgn(HWND window, HRGN region, bool redraw) {
  TForm* form = FormOf(*Application, window);
  if (!form) return 0;
  form->AdoptRegion(region, redraw);
  return 1;
}

TApplication::TApplication() : TComponent(nullptr), FTitle(program_invocation_short_name) {
  try {
    FIcon = TIcon::FromICO(FindResource("MAINICON"));
  } catch (const Exception& error) {
    ShowException(error);  // the program goes on without an icon
  }
}

TApplication::~TApplication() {
  // The forms give their windows back to the window system, so they go first.
  DestroyComponents();
  FWindows.reset();
  if (FSignalFd >= 0) close(FSignalFd);
}

void TApplication::Initialize() {
  if (!FWindows) {
    try {
      FWindows = x11::OpenWindowSystem();
    } catch (const Exception& error) {
      Fatal(error.what());
    }
  }
  // Log-off, shutdown and a terminal's Ctrl-C end the loop like Terminate: the signals are
  // read from a descriptor that the loop waits on, so no work happens in a handler.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  FSignalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (FSignalFd < 0) Fatal("cannot receive signals");
}

WindowSystem& TApplication::Windows() const {
  if (!FWindows) Fatal("the application has not been initialized");
  return *FWindows;
}

void TApplication::SetWindowSystem(std::unique_ptr<WindowSystem> windows) {
  FWindows = std::move(windows);
}

void TApplication::FinishCreateForm(TForm& form) {
  std::string resource(form.ClassName());
  std::transform(resource.begin(), resource.end(), resource.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  try {
    const auto description = FindResource(resource);
    ReadForm(form, {reinterpret_cast<const char*>(description.data()), description.size()});
  } catch (const Exception& error) {
    Fatal(error.what());
  }
  form.AfterConstruction();
  if (!FMainForm) FMainForm = &form;
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show();
  while (!FTerminated) {
    TWindowEvent event;
    if (Windows().NextEvent(event)) {
      Dispatch(event);
      continue;
    }
    Windows().WaitForEvents(FSignalFd);
    signalfd_siginfo info;
    if (FSignalFd >= 0 && read(FSignalFd, &info, sizeof info) == sizeof info) Terminate();
  }
  // The program ends here: the forms go with their windows and regions now, while everything
  // they give back to is still alive, rather than somewhere in the order of static destruction.
  FMainForm = nullptr;
  DestroyComponents();
}

void TApplication::ProcessMessages() {
  TWindowEvent event;
  while (!FTerminated && Windows().NextEvent(event)) Dispatch(event);
}

void TApplication::Dispatch(const TWindowEvent& event) {
  TForm* form = FormOf(*this, event.Window);
  if (!form) return;
  try {
    form->HandleEvent(event);
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) const {
  std::fprintf(stderr, "%s: %s\n", FTitle.c_str(), error.what());
}

}  // namespace vcl
