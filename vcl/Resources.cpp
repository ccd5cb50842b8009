/*
 * Scans the embedded table for an exact name and returns a view of the bytes, not a copy.
 */
#include "Resources.h"

#include <string>

#include "Classes.h"

namespace vcl {

std::span<const std::uint8_t> FindResource(std::string_view name) {
  for (const TResource& resource : EmbeddedResources()) {
    // The first of duplicate names wins.
    if (resource.Name == name) return resource.Data;
  }
  throw EReadError("the program holds no resource \"" + std::string(name) + "\"");
}

}  // namespace vcl
