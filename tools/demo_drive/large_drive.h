#pragma once

#include <filesystem>

#include "creg/hive_key.h"

namespace ombrelix::tools::demo_drive {

// The drive of a well-used Windows 98 machine, for the benchmark: SYSTEM.DAT holds the large
// hive (creg/large_hive.h) besides the demo keys, C:\WINDOWS 1,000 files and
// C:\WINDOWS\SYSTEM 3,000. The install changes 9,600 values, adds 1,000 keys (with a value
// each) and changes or adds 300 files.
inline constexpr std::size_t kLargeWindowsFiles = 1000;
inline constexpr std::size_t kLargeSystemFiles = 3000;
inline constexpr std::size_t kLargeChangedValues = 9600;
inline constexpr std::size_t kLargeAddedKeys = 1000;
inline constexpr std::size_t kLargeAddedWindowsFiles = 100;
inline constexpr std::size_t kLargeAddedSystemFiles = 100;
inline constexpr std::size_t kLargeGrownSystemFiles = 100;

// The large hive's keys, with the install's changes when `installed`.
void add_large_registry(creg::HiveKey& root, bool installed);

// Fills C:\WINDOWS and C:\WINDOWS\SYSTEM up to their file counts with files of varied names,
// extensions and sizes (sparse, so the drive takes little room).
void write_large_files(const std::filesystem::path& windows, const std::filesystem::path& system);

// The install's files: new ones in both folders, and grown ones in C:\WINDOWS\SYSTEM.
void install_large_files(const std::filesystem::path& windows, const std::filesystem::path& system);

}  // namespace ombrelix::tools::demo_drive
