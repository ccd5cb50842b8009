// Controls: components with a position and size, and the mouse's buttons and events.
#pragma once

#include <functional>

#include "Classes.h"

namespace vcl {

enum class TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// The setters here only store. TForm overrides the four virtual geometry setters to pass the
// change on to its window as well.
class TControl : public TComponent {
 public:
  using TComponent::TComponent;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Visible() const { return FVisible; }
  virtual void SetLeft(int value) { FLeft = value; }
  virtual void SetTop(int value) { FTop = value; }
  virtual void SetWidth(int value) { FWidth = value; }
  virtual void SetHeight(int value) { FHeight = value; }
  void SetVisible(bool value) { FVisible = value; }

  void SetProperty(std::string_view name, const TPropertyValue& value) override;

 protected:
  // Protected so that a derived class can record a value without its setter. TForm::HandleEvent
  // writes FLeft and FTop directly when the window reports its place; calling SetLeft there would
  // send the reported position back as a new move.
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
};

}  // namespace vcl
