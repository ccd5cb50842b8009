// The form's window, its stored settings, painting and pointer delivery.
#include "Forms.h"

#include "Properties.h"

namespace vcl {

namespace {

// The flag of the shift state that says the button is held.
TShiftState ButtonFlag(TMouseButton button) {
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

// A colour is stored as a number or by its name.
TColor ColorValue(std::string_view property, const TPropertyValue& value) {
  if (value.Kind == TPropertyValue::TKind::Integer) {
    return static_cast<TColor>(value.AsInteger(property));
  }
  TColor color{};
  if (!IdentToColor(value.AsIdentifier(property), color)) {
    throw EReadError("the colour " + value.Text + " is unknown");
  }
  return color;
}

int CharsetValue(std::string_view property, const TPropertyValue& value) {
  if (value.Kind == TPropertyValue::TKind::Integer) return value.AsInteger(property);
  if (value.AsIdentifier(property) == "DEFAULT_CHARSET") return DEFAULT_CHARSET;
  throw EReadError("the character set " + value.Text + " is unknown");
}

// A form belongs to the application that owns it; any other form to the global one.
TApplication& ApplicationOf(TComponent* owner) {
  auto* application = dynamic_cast<TApplication*>(owner);
  return application ? *application : *Application;
}

}  // namespace

// Draws into the form's window, limited to the area being painted.
class TForm::TFormCanvas final : public TCanvas {
 public:
  explicit TFormCanvas(TForm& form) : FForm(form) {}

 protected:
  void DrawBitmap(int X, int Y, const TBitmap& bitmap) override {
    if (!FForm.HandleAllocated() || bitmap.Width() == 0 || bitmap.Height() == 0) return;
    static const std::vector<TRect> kUnclipped;
    const std::vector<TRect>& clip = FForm.FPaintRects ? *FForm.FPaintRects : kUnclipped;
    FForm.Backend().DrawBitmap(FForm.FHandle, bitmap, {X, Y}, clip);
  }

 private:
  TForm& FForm;
};

TForm::TForm(TComponent* AOwner)
    : TControl(AOwner),
      FApplication(ApplicationOf(AOwner)),
      FCanvas(std::make_unique<TFormCanvas>(*this)) {}

TForm::~TForm() {
  if (FHandle) Backend().DestroyWindow(FHandle);
  if (FRegion) DeleteObject(FRegion);
}

WindowSystem& TForm::Backend() const {
  return FApplication.Backend();
}

// A form without a border has neither a caption nor a frame to resize it by.
TWindowFrame TForm::Frame() const {
  return FBorderStyle == TFormBorderStyle::bsNone ? TWindowFrame::Frameless : TWindowFrame::Framed;
}

TWindowSizing TForm::Sizing() const {
  return FBorderStyle == TFormBorderStyle::bsNone ? TWindowSizing::Fixed : TWindowSizing::Resizable;
}

HWND TForm::Handle() {
  if (!FHandle) {
    TWindowParams params{.Bounds = {FLeft, FTop, FLeft + FWidth, FTop + FHeight},
                         .Frame = Frame(),
                         .Sizing = Sizing(),
                         .Caption = FCaption,
                         .Icon = &FApplication.Icon()};
    FHandle = Backend().CreateFormWindow(params);
  }
  return FHandle;
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
  FBorderStyle = value;
  if (FHandle) {
    Backend().SetFrame(FHandle, Frame());
    Backend().SetClientSize(FHandle, FWidth, FHeight, Sizing());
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
  if (FHandle) Backend().SetClientSize(FHandle, FWidth, FHeight, Sizing());
}

void TForm::SetHeight(int value) {
  FHeight = value;
  if (FHandle) Backend().SetClientSize(FHandle, FWidth, FHeight, Sizing());
}

void TForm::SendPosition() {
  if (!FHandle) return;
  const TPoint position{FLeft, FTop};
  if (const std::optional<unsigned long> serial = Backend().Move(FHandle, position)) {
    FApplication.Pacer().Sent(FHandle, position, *serial, Backend().Now());
  }
}

void TForm::Show() {
  Backend().Show(Handle());
  FShown = true;
}

void TForm::Close() {
  FApplication.Terminate();
}

void TForm::SetProperty(std::string_view name, const TPropertyValue& value) {
  using V = const TPropertyValue&;
  static constexpr TPropertySetter<TForm> kProperties[] = {
      {"Caption", [](TForm& f, std::string_view n, V v) { f.FCaption = v.AsString(n); }},
      {"Color", [](TForm& f, std::string_view n, V v) { f.FColor = ColorValue(n, v); }},
      {"Font.Charset",
       [](TForm& f, std::string_view n, V v) { f.FFont.Charset = CharsetValue(n, v); }},
      {"Font.Color", [](TForm& f, std::string_view n, V v) { f.FFont.Color = ColorValue(n, v); }},
      {"Font.Height", [](TForm& f, std::string_view n, V v) { f.FFont.Height = v.AsInteger(n); }},
      {"Font.Name", [](TForm& f, std::string_view n, V v) { f.FFont.Name = v.AsString(n); }},
      {"Font.Style", [](TForm& f, std::string_view n, V v) { f.FFont.Style = v.AsSet(n); }},
      {"OldCreateOrder",
       [](TForm& f, std::string_view n, V v) { f.FOldCreateOrder = v.AsBoolean(n); }},
      {"PixelsPerInch",
       [](TForm& f, std::string_view n, V v) { f.FPixelsPerInch = v.AsInteger(n); }},
      // No text is drawn, so a system whose fonts measure otherwise scales nothing.
      {"TextHeight", [](TForm& f, std::string_view n, V v) { f.FTextHeight = v.AsInteger(n); }},
  };
  if (!SetListedProperty(*this, kProperties, name, value)) TControl::SetProperty(name, value);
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
    case TWindowEventKind::MouseUp:
    case TWindowEventKind::MouseMove:
    case TWindowEventKind::ExtraButtonDown:
    case TWindowEventKind::ExtraButtonUp:
      Pointer(event);
      break;
    case TWindowEventKind::CaptureLost:
      FCapture.Lost();
      break;
    case TWindowEventKind::Configure:
    case TWindowEventKind::Unmanaged:
      // Where the window stands; the pacer has dropped the reports that only echo our moves.
      FLeft = event.WindowPosition.X;
      FTop = event.WindowPosition.Y;
      break;
    case TWindowEventKind::Destroyed:
      WindowDestroyed();
      break;
    case TWindowEventKind::CloseRequest:
      Close();
      break;
    case TWindowEventKind::EndRequest:
      break;  // the application's to handle, not a form's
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

void TForm::Pointer(const TWindowEvent& event) {
  // The handlers' coordinates come from the pointer's place on the screen and the position as
  // we last set it: events still queued from before a move carry window-relative positions that
  // the move has made stale, and using those would make a dragged window shake and drift.
  // Whether the pointer is over the figure is the pixel under it, wherever the window is.
  const TPoint at = ClientOf(event.PointerOnScreen);
  const TPointerPlace place =
      OverShape(event.PointerInWindow) ? TPointerPlace::OverShape : TPointerPlace::Elsewhere;
  const TPointerCapture::TRoute route = FCapture.Route(event, place);
  if (route.Change == TCaptureChange::Capture) Backend().CapturePointer(FHandle, event.Time);
  if (route.Change == TCaptureChange::Release) Backend().ReleaseCapture(event.Time);
  if (!route.ToForm) return;
  switch (event.Kind) {
    case TWindowEventKind::MouseDown:
      MouseButton(event, at, TButtonChange::Pressed);
      break;
    case TWindowEventKind::MouseUp:
      MouseButton(event, at, TButtonChange::Released);
      break;
    case TWindowEventKind::MouseMove:
      if (OnMouseMove) OnMouseMove(this, event.Shift, at.X, at.Y);
      break;
    default:
      break;  // the wheel and further buttons call no handler
  }
}

bool TForm::OverShape(TPoint inWindow) const {
  const auto [x, y] = inWindow;
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return false;
  const TBandedRegion* shape = FShaped ? RegionOf(FRegion) : nullptr;
  return !shape || shape->Contains(x, y);
}

void TForm::MouseButton(const TWindowEvent& event, TPoint at, TButtonChange change) {
  const bool press = change == TButtonChange::Pressed;
  const TMouseButton button = event.Button;
  const TShiftState flag = ButtonFlag(button);
  TShiftState shift = press ? event.Shift | flag : event.Shift & ~flag;
  if (press && FCapture.DoubleClick(button, event.PointerOnScreen, event.Time)) shift |= ssDouble;
  const TMouseEvent& handler = press ? OnMouseDown : OnMouseUp;
  if (handler) handler(this, button, shift, at.X, at.Y);
}

void TForm::WindowDestroyed() {
  FHandle = 0;
  FShown = false;
  FShaped = false;
  // Nobody asked the program to end, so it does not end as if they had.
  if (FApplication.MainForm() == this) {
    FApplication.TerminateOnError("the main window was destroyed by another program");
  }
}

bool TForm::AdoptRegion(HRGN region, bool redraw) {
  if (FRegion && FRegion != region) DeleteObject(FRegion);
  FRegion = region;
  const TBandedRegion* shape = RegionOf(region);
  bool shaped = false;
  if (shape) {
    const std::vector<TRect> rects(shape->Rects().begin(), shape->Rects().end());
    shaped = Backend().SetShape(Handle(), &rects);
  } else {
    shaped = Backend().SetShape(Handle(), nullptr);
  }
  // A refused shape leaves the window whole, and pointer input comes over all of it.
  FShaped = shaped && shape;
  if (redraw && FShown) Backend().Invalidate(FHandle);
  return shaped;
}

int SetWindowRgn(HWND window, HRGN region, bool redraw) {
  TForm* form = FindForm(*Application, window);
  if (!form) return 0;
  return form->AdoptRegion(region, redraw) ? 1 : 0;
}

}  // namespace vcl
