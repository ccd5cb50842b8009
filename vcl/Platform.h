// What the core needs of the operating system beyond the C++ standard library, implemented once
// per platform beside its backend (posix/ for X11) and chosen in CMakeLists.txt with it.
#pragma once

#include <string_view>

namespace vcl {

// The program file's name without its directory, as the user started it; the application's
// title and the start of every error line.
std::string_view ProgramName() noexcept;

// Writes one whole line of the error report where the platform shows errors, in one call so that
// it stays whole. Allocates nothing: it may run in a signal or I/O error handler.
void WriteErrorLine(std::string_view line) noexcept;

}  // namespace vcl
