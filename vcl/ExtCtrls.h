// TImage: a control that holds a picture.
#pragma once

#include "Controls.h"
#include "Graphics.h"

namespace vcl {

class TImage : public TControl {
 public:
  using TControl::TControl;

  TPicture& Picture() { return FPicture; }

  // Adds Picture.Data, read from a resource, to the control's properties.
  void SetProperty(std::string_view name, const TPropertyValue& value) override;

 private:
  TPicture FPicture;
};

}  // namespace vcl
