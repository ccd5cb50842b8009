// TImage's properties, as a stored description sets them.
#include "ExtCtrls.h"

#include "Properties.h"
#include "Resources.h"

namespace vcl {

// FindResource and ReadData run while the property is being set, so an Exception from either
// surfaces at that property. Names such as Left go on to TControl.
void TImage::SetProperty(std::string_view name, const TPropertyValue& value) {
  using V = const TPropertyValue&;
  static constexpr TPropertySetter<TImage> kProperties[] = {
      {"Picture.Data", [](TImage& image, std::string_view n,
                          V v) { image.FPicture.ReadData(FindResource(v.AsResource(n))); }},
  };
  if (!SetListedProperty(*this, kProperties, name, value)) TControl::SetProperty(name, value);
}

}  // namespace vcl
