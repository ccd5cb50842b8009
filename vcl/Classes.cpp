#include "Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Platform.h"

namespace vcl {

namespace {

[[noreturn]] void WrongKind(std::string_view property, const char* expected) {
  throw EReadError("the property " + std::string(property) + " needs " + expected);
}

}  // namespace

bool TPropertyValue::AsBoolean(std::string_view property) const {
  if (Kind == TKind::Identifier && (Text == "True" || Text == "False")) return Text == "True";
  WrongKind(property, "True or False");
}

int TPropertyValue::AsInteger(std::string_view property) const {
  if (Kind != TKind::Integer || Integer < INT32_MIN || Integer > INT32_MAX) {
    WrongKind(property, "a 32-bit integer");
  }
  return static_cast<int>(Integer);
}

const std::string& TPropertyValue::AsString(std::string_view property) const {
  if (Kind != TKind::String) WrongKind(property, "a quoted string");
  return Text;
}

const std::string& TPropertyValue::AsIdentifier(std::string_view property) const {
  if (Kind != TKind::Identifier) WrongKind(property, "a name");
  return Text;
}

const std::vector<std::string>& TPropertyValue::AsSet(std::string_view property) const {
  if (Kind != TKind::Set) WrongKind(property, "a set");
  return Items;
}

const std::string& TPropertyValue::AsResource(std::string_view property) const {
  if (Kind != TKind::Resource) WrongKind(property, "a resource");
  return Text;
}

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
