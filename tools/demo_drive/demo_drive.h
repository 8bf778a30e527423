#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace ombrelix::tools::demo_drive {

// What a sample drive C: holds. The presets below give the usual variants; tests change
// single fields from there.
struct DemoDriveOptions {
  // C:\COMMAND.COM, carrying this version text the way the real one does.
  bool command_com = true;
  std::string command_com_version = "Windows 98 [Version 4.10.2222]";
  // C:\WINDOWS\SYSTEM.DAT and USER.DAT, with these CurrentVersion values.
  bool hives = true;
  std::string registry_version = "Windows 98";
  std::string registry_version_number = "4.10.2222";
  // Time given to every file and folder: 05-11-98 8:01p local time by default.
  std::time_t file_time = 0;
  // The registry as it is after the demo application was installed (see demo_install.h).
  bool application_installed = false;
  // The size of a well-used machine (see large_drive.h): a large SYSTEM.DAT and thousands of
  // files in C:\WINDOWS and C:\WINDOWS\SYSTEM.
  bool large = false;
};

// Windows 98 Second Edition, Windows 95 (retail) and a drive that is no Windows 9x system.
DemoDriveOptions windows98();
DemoDriveOptions windows95();
DemoDriveOptions not_windows9x();

// Builds the drive in root (created when missing; files already there are overwritten):
// C:\COMMAND.COM, AUTOEXEC.BAT, CONFIG.SYS, "Program Files"; C:\WINDOWS with WIN.INI,
// SYSTEM.INI, programs, "Long File Name.txt" and the hives (marked hidden and system where the
// host keeps DOS attributes); C:\WINDOWS\SYSTEM with DLL, DRV, VXD and EXE files. File
// contents are fixed, so two drives built alike are identical. Throws std::runtime_error when
// a file cannot be written.
void make_demo_drive(const std::filesystem::path& root, const DemoDriveOptions& options);

}  // namespace ombrelix::tools::demo_drive
