// Properties of controls and images, as a stored description sets them.
#include "Controls.h"

#include "ExtCtrls.h"
#include "Resources.h"

namespace vcl {

void TControl::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "Left") {
    SetLeft(value.AsInteger(name));
  } else if (name == "Top") {
    SetTop(value.AsInteger(name));
  } else if (name == "Width") {
    SetWidth(value.AsInteger(name));
  } else if (name == "Height") {
    SetHeight(value.AsInteger(name));
  } else if (name == "Visible") {
    SetVisible(value.AsBoolean(name));
  } else {
    TComponent::SetProperty(name, value);
  }
}

void TImage::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name != "Picture.Data") return TControl::SetProperty(name, value);
  if (value.Kind != TPropertyValue::TKind::Resource) {
    throw EReadError("the property Picture.Data needs a resource");
  }
  FPicture.ReadData(FindResource(value.Text));
}

}  // namespace vcl
