#pragma once
// Event properties as the game sends them: each a name and an integer or a string.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace services::analytics {

/// One property value: an integer or a string.
using PropertyValue = std::variant<std::int64_t, std::string>;
/// The properties of one event, by name.
using Properties = std::map<std::string, PropertyValue>;

}  // namespace services::analytics
