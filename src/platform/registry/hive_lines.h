#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/registry/hive_image.h"

namespace ombrelix::platform::registry {

// Appends every key of the hive as REGEDIT4 lines, its values first and then its subkeys,
// depth-first in stored order; the root's path is root_name ("HKEY_LOCAL_MACHINE"). Throws
// HiveError on the first fault met, leaving out partly appended.
void append_hive_lines(std::string& out, const HiveImage& hive, std::string_view root_name);

// Receives the text of an export piece by piece, in order.
using TextSink = std::function<void(std::string_view text)>;

// The same lines handed to `sink` as the walk goes, a few dozen kilobytes at a time: the
// text of a hive can be far larger than the hive (each key line repeats its whole path), so
// it is never held whole. What was handed on before a fault stays handed on.
void write_hive_lines(const TextSink& sink, const HiveImage& hive, std::string_view root_name);

}  // namespace ombrelix::platform::registry
