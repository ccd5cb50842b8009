#include "Classes.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

void Fatal(std::string_view message) {
  std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name,
               static_cast<int>(message.size()), message.data());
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
