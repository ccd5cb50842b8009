// The core's needs of the operating system on POSIX systems with glibc.
#include "vcl/Platform.h"

#include <unistd.h>

#include <cerrno>  // program_invocation_short_name

namespace vcl {

std::string_view ProgramName() noexcept {
  return program_invocation_short_name;
}

void WriteErrorLine(std::string_view line) noexcept {
  (void)!write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace vcl
