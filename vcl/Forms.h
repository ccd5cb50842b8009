// Forms: a top-level window with its stored settings, painting and pointer delivery.
//
// TForm::HandleEvent (Forms.cpp) turns one event of the window system into a call of the
// form's event handlers; a handler's requests (a move, a drawing) go back out through the same
// WindowSystem. The application object that owns the forms and runs the loop is in
// Application.h, which this header includes, as the original platform's Forms unit holds both.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "PointerCapture.h"
#include "Regions.h"
#include "WindowSystem.h"

namespace vcl {

enum class TFormBorderStyle { bsNone, bsSizeable };

inline constexpr int DEFAULT_CHARSET = 1;

struct TFont {
  int Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  int Height = -11;
  std::string Name = "MS Sans Serif";
  std::vector<std::string> Style;
};

// A published member of a form class, found by name while its stored description is read.
struct TPublishedField {
  std::string_view Name;
  std::function<bool(TComponent*)> Assign;  // false when the component has the wrong class
};
struct TPublishedMethod {
  std::string_view Name;
  TNotifyEvent Notify;  // exactly one of the three is set
  TMouseEvent Mouse;
  TMouseMoveEvent MouseMove;
};
struct TPublished {
  std::vector<TPublishedField> Fields;
  std::vector<TPublishedMethod> Methods;
};

class TForm : public TControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // The class name, which also names the stored description ("TForm1" reads "TFORM1").
  virtual std::string_view ClassName() const = 0;
  // The fields and handlers that the stored description may name.
  virtual TPublished Published() = 0;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  int ClientWidth() const { return FWidth; }
  int ClientHeight() const { return FHeight; }
  void SetClientWidth(int value) { SetWidth(value); }
  void SetClientHeight(int value) { SetHeight(value); }
  void SetLeft(int value) override;
  void SetTop(int value) override;
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  const std::string& Caption() const { return FCaption; }
  TColor Color() const { return FColor; }
  TFont& Font() { return FFont; }
  TCanvas& Canvas() { return *FCanvas; }

  // The form's window, made when first asked for.
  HWND Handle();
  bool HandleAllocated() const { return FHandle != 0; }
  void Show();
  // A close request: with no other form to go on, it ends the application.
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnPaint;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

  void SetProperty(std::string_view name, const TPropertyValue& value) override;
  // Runs OnCreate once the whole form has been read.
  void AfterConstruction();
  // Turns one event of the window system into calls of the handlers above.
  void HandleEvent(const TWindowEvent& event);
  // The window's outline, owned by the form from now on (SetWindowRgn); false when the window
  // system refused it.
  bool AdoptRegion(HRGN region, bool redraw);

 protected:
  // Helpers for Published(): a component field and the three kinds of handler.
  template <class C>
  static TPublishedField Field(std::string_view name, C*& field) {
    return {name, [&field](TComponent* c) { return (field = dynamic_cast<C*>(c)) != nullptr; }};
  }
  template <class F>
  static TPublishedMethod Method(std::string_view name, F* self, void (F::*m)(TObject*)) {
    return {name, [self, m](TObject* s) { (self->*m)(s); }, {}, {}};
  }
  template <class F>
  static TPublishedMethod Method(std::string_view name, F* self,
                                 void (F::*m)(TObject*, TMouseButton, TShiftState, int, int)) {
    return {name,
            {},
            [self, m](TObject* s, TMouseButton b, TShiftState st, int x, int y) {
              (self->*m)(s, b, st, x, y);
            },
            {}};
  }
  template <class F>
  static TPublishedMethod Method(std::string_view name, F* self,
                                 void (F::*m)(TObject*, TShiftState, int, int)) {
    return {name, {}, {}, [self, m](TObject* s, TShiftState st, int x, int y) {
              (self->*m)(s, st, x, y);
            }};
  }

 private:
  class TFormCanvas;
  friend class TFormCanvas;

  WindowSystem& Backend() const;
  void SendPosition();
  void Paint(const std::vector<TRect>& rects);
  void Pointer(const TWindowEvent& event);
  // Whether a point of the window (relative to its client area) is over its shape.
  bool OverShape(TPoint inWindow) const;
  enum class TButtonChange { Pressed, Released };
  void MouseButton(const TWindowEvent& event, TPoint at, TButtonChange change);
  void WindowDestroyed();
  TWindowFrame Frame() const;
  TWindowSizing Sizing() const;
  TPoint ClientOf(TPoint onScreen) const { return {onScreen.X - FLeft, onScreen.Y - FTop}; }

  TApplication& FApplication;  // the owner, or the global one for a form owned by another
  TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool FOldCreateOrder = false;
  int FPixelsPerInch = 96;
  int FTextHeight = 13;

  HWND FHandle = 0;
  HRGN FRegion = nullptr;
  bool FShaped = false;  // the window system took FRegion as the window's outline
  bool FShown = false;
  std::unique_ptr<TCanvas> FCanvas;
  const std::vector<TRect>* FPaintRects = nullptr;  // set while OnPaint runs
  TPointerCapture FCapture;
};

// The window takes the region as its outline and owns it from then on; a null region leaves
// the window unshaped. With redraw set, a shown window is painted again. 0 when no form of the
// application has that window.
int SetWindowRgn(HWND window, HRGN region, bool redraw);

}  // namespace vcl
