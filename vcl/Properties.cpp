/*
 * Reads a stored value as the type a property needs: each reader checks Kind first, and a mismatch
 * throws EReadError naming the property. References returned point into the value and last no
 * longer than it.
 */
#include "Properties.h"

#include <cstdint>

#include "Classes.h"

namespace vcl {

namespace {

// Being noreturn lets AsBoolean end without a return.
[[noreturn]] void WrongKind(std::string_view property, const char* expected) {
  throw EReadError("the property " + std::string(property) + " needs " + expected);
}

}  // namespace

bool TPropertyValue::AsBoolean(std::string_view property) const {
  // Case counts: the identifier true, or a quoted "True", ends in the throw below.
  if (Kind == TKind::Identifier && (Text == "True" || Text == "False")) return Text == "True";
  WrongKind(property, "True or False");
}

int TPropertyValue::AsInteger(std::string_view property) const {
  // Checked before the cast narrows: 2147483648 throws instead of becoming -2147483648.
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

}  // namespace vcl
