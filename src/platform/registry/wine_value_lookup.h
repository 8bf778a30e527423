#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/registry/wine_registry_file.h"

namespace ombrelix::platform::registry {

// Values of one key of a Wine registry file, looked up by the key's path below the file's
// root ("Software\Wine") and by value name, both without regard to case. One entry per
// name asked for, in that order; nullopt where the key or value is missing, and for all of
// them when the file is missing or damaged.
std::vector<std::optional<WineValue>> find_wine_values(
    const std::filesystem::path& file, std::u16string_view key_path,
    std::initializer_list<std::u16string_view> names);

}  // namespace ombrelix::platform::registry
