#pragma once

#include <filesystem>

#include "demo_drive/demo_drive.h"

namespace ombrelix::tools::demo_drive {

// SYSTEM.DAT (HKEY_LOCAL_MACHINE, with the CurrentVersion values) and USER.DAT
// (HKEY_USERS\.DEFAULT) of a small Windows 9x registry.
void write_demo_hives(const std::filesystem::path& windows_folder, const DemoDriveOptions& options);

}  // namespace ombrelix::tools::demo_drive
