// Colours by name, as a stored description gives them.
#include "Graphics.h"

#include <utility>

namespace vcl {

bool IdentToColor(std::string_view ident, TColor& color) {
  static constexpr std::pair<std::string_view, TColor> kNames[] = {
      {"clBlack", clBlack}, {"clMaroon", clMaroon},         {"clSilver", clSilver},
      {"clWhite", clWhite}, {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
      {"clNone", clNone},
  };
  for (const auto& [name, value] : kNames) {
    if (name == ident) {
      color = value;
      return true;
    }
  }
  return false;
}

}  // namespace vcl
