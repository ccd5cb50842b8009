// Property plumbing: values as a stored description holds them, and the tables by which each
// class sets its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A value as a stored description holds it.
struct TPropertyValue {
  enum class TKind { Integer, String, Identifier, Set, Resource };
  TKind Kind = TKind::Integer;
  long long Integer = 0;
  std::string Text;                // String, Identifier or the resource's name
  std::vector<std::string> Items;  // Set

  bool AsBoolean(std::string_view property) const;
  int AsInteger(std::string_view property) const;
  const std::string& AsString(std::string_view property) const;
  const std::string& AsIdentifier(std::string_view property) const;
  const std::vector<std::string>& AsSet(std::string_view property) const;
  // The name of the resource that holds the value.
  const std::string& AsResource(std::string_view property) const;
};

// One property that a class lets a stored description set, and how.
template <class C>
struct TPropertySetter {
  std::string_view Name;
  void (*Set)(C& object, std::string_view name, const TPropertyValue& value);
};

// Sets the property if the table lists it; false when it does not, so that the caller can hand
// the name on to its base class.
template <class C, std::size_t N>
bool SetListedProperty(C& object, const TPropertySetter<C> (&table)[N], std::string_view name,
                       const TPropertyValue& value) {
  for (const TPropertySetter<C>& property : table) {
    if (property.Name == name) {
      property.Set(object, name, value);
      return true;
    }
  }
  return false;
}

}  // namespace vcl
