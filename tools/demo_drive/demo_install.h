#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "demo_drive/demo_drive.h"

namespace ombrelix::tools::demo_drive {

// Changes a demo drive the way installing a small application would, so that the next start
// of the monitor has something to find in every watched thing: a new DLL and a replaced
// (grown) COMCTL32.DLL in C:\WINDOWS\SYSTEM, a new program and settings file in C:\WINDOWS, a
// "run=" line in WIN.INI, a device line in SYSTEM.INI and the application's registry keys.
// The options must be those the drive was built with. Returns what it changed, one line per
// change, for the user to read. Throws std::runtime_error when a file cannot be written.
std::vector<std::string> install_demo_application(const std::filesystem::path& root,
                                                  DemoDriveOptions options);

}  // namespace ombrelix::tools::demo_drive
