// The resources built into the program: each a name and its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vcl {

struct TResource {
  std::string_view Name;
  std::span<const std::uint8_t> Data;
};

// Defined by the program's generated resource table.
std::span<const TResource> EmbeddedResources();

// The resource of that name; throws EReadError when there is none.
std::span<const std::uint8_t> FindResource(std::string_view name);

}  // namespace vcl
