#pragma once

#include "platform/services.h"

namespace ombrelix::detect {

inline constexpr int kVersionFileNumber = 3;

// Reads the version text open as file 3 until a line whose first ten characters are
// "Windows 95" or "Windows 98"; closes file 3 either way. True for such a system.
bool windows9x_probe(platform::Services& services);

// Takes the version text (the version command into the store folder) and asks the probe, as
// the registry scan and the report each do.
bool system_is_windows9x(platform::Services& services);

}  // namespace ombrelix::detect
