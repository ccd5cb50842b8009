// Properties of controls, as a stored description sets them.
#include "Controls.h"

#include "Properties.h"

namespace vcl {

// Each entry goes through the control's public setter, and the geometry setters are virtual. A
// form's Left or Width from a description therefore runs the TForm override and reaches an
// existing window. Unlisted names fall to TComponent, which throws EReadError.
void TControl::SetProperty(std::string_view name, const TPropertyValue& value) {
  using V = const TPropertyValue&;
  static constexpr TPropertySetter<TControl> kProperties[] = {
      {"Left", [](TControl& c, std::string_view n, V v) { c.SetLeft(v.AsInteger(n)); }},
      {"Top", [](TControl& c, std::string_view n, V v) { c.SetTop(v.AsInteger(n)); }},
      {"Width", [](TControl& c, std::string_view n, V v) { c.SetWidth(v.AsInteger(n)); }},
      {"Height", [](TControl& c, std::string_view n, V v) { c.SetHeight(v.AsInteger(n)); }},
      {"Visible", [](TControl& c, std::string_view n, V v) { c.SetVisible(v.AsBoolean(n)); }},
  };
  if (!SetListedProperty(*this, kProperties, name, value)) TComponent::SetProperty(name, value);
}

}  // namespace vcl
