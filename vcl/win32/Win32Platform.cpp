// What the core asks of the operating system (vcl/Platform.h), on Windows.
#include "vcl/Platform.h"

#include <string>

#include "Win32Desktop.h"

namespace vcl {

std::string_view ProgramName() noexcept {
  static const std::string name = [] {
    try {
      return win32::ProgramFileName();
    } catch (...) {
      return std::string();
    }
  }();
  return name;
}

void WriteErrorLine(std::string_view line) noexcept {
  win32::ShowErrorLine(line);
}

}  // namespace vcl
