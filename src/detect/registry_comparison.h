#pragma once

#include <string_view>

#include "detect/line_comparison.h"

namespace ombrelix::detect {

inline constexpr LineScan kRegistryScan{logs::kRegistryLogs};

// A value line (it begins with a double quote) whose characters 5-7 are not "hex". The test
// looks at those fixed positions, so only values with a one-character name holding hex data
// are left out.
bool is_compared_registry_line(std::string_view line);

// Compares the registry export reg.now (file 1) with reg.txt (file 2): every compared line the
// forward search does not find is new or changed. Every line gets its tick and step.
void compare_registry(platform::Services& services, LineProgress& progress,
                      ChangedLineDisplay& found, BaselineSearch& baseline,
                      ReportedLines* reported = nullptr);

}  // namespace ombrelix::detect
