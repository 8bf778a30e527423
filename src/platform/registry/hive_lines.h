#pragma once

#include <string>
#include <string_view>

#include "platform/registry/hive_image.h"

namespace ombrelix::platform::registry {

// Appends every key of the hive as REGEDIT4 lines, its values first and then its subkeys,
// depth-first in stored order; the root's path is root_name ("HKEY_LOCAL_MACHINE"). Throws
// HiveError on the first fault met, leaving out partly appended.
void append_hive_lines(std::string& out, const HiveImage& hive, std::string_view root_name);

}  // namespace ombrelix::platform::registry
