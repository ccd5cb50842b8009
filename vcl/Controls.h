// Controls: components with a position and size.
#pragma once

#include "Classes.h"

namespace vcl {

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
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FVisible = true;
};

}  // namespace vcl
