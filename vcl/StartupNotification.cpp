#include "StartupNotification.h"

#include <charconv>
#include <cstdint>

namespace vcl {

std::string StartupRemoveMessage(std::string_view id) {
  std::string message = "remove: ID=\"";
  for (const char c : id) {
    // Inside quotes only the quote and the backslash need escaping.
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += '"';
  message += '\0';
  return message;
}

std::optional<unsigned long> StartupTime(std::string_view id) {
  constexpr std::string_view kMarker = "_TIME";
  const std::size_t at = id.rfind(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = id.substr(at + kMarker.size());
  std::uint32_t time = 0;  // X server times are 32 bits
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  if (error != std::errc() || end == digits.data()) return std::nullopt;
  return time;
}

}  // namespace vcl
