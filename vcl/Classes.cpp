#include "Classes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Platform.h"

namespace vcl {

void ReportError(std::string_view message) noexcept {
  // No allocation: this also runs when the display connection has just broken.
  char line[1024];
  const std::string_view program = ProgramName();
  const int n = std::snprintf(line, sizeof line, "%.*s: %.*s\n", static_cast<int>(program.size()),
                              program.data(), static_cast<int>(message.size()), message.data());
  if (n <= 0) return;
  std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1);
  line[length - 1] = '\n';  // a message cut short still ends its line
  WriteErrorLine({line, length});
}

void Fatal(std::string_view message) {
  ReportError(message);
  std::exit(1);
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() {
  DestroyComponents();
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) FComponents.pop_back();
}

void TComponent::SetProperty(std::string_view name, const TPropertyValue&) {
  throw EReadError("the property " + std::string(name) + " is unknown");
}

}  // namespace vcl
