#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/command/fat_disk.h"

namespace ombrelix::platform::command {

// What the Linux FAT driver tells about a FAT volume that the host keeps but a plain folder
// cannot: true short names, attribute bits, serial number and label.

bool is_fat_volume(const std::filesystem::path& folder);

// The volume's serial number; nullopt off FAT or when the driver does not say.
std::optional<std::uint32_t> fat_volume_serial(const std::filesystem::path& folder);

// The volume label, blanks at its end removed; nullopt when the volume has none or it cannot
// be read. DOS shows the root folder's volume entry, which only the volume's own sectors hold
// (fat_disk.h); the label the driver gives, where it gives one, stands in when they cannot be
// read.
std::optional<std::string> fat_volume_label(const std::filesystem::path& folder);

// The times of the folder's own "." and ".." entries, as FAT stores them; nullopt for the
// root, off FAT, or when the volume's sectors cannot be read.
std::optional<DotEntryTimes> fat_dot_entry_times(const std::filesystem::path& folder);

// The ATTR_* bits of a file or folder on a FAT volume.
std::optional<std::uint32_t> fat_attributes(const std::filesystem::path& path);
// The same for the entry `name` of a folder held open as `folder_fd`.
std::optional<std::uint32_t> fat_attributes_in_folder(int folder_fd, const std::string& name);

// One directory entry as the driver stores it: the short name ("NAME.EXT") and the long
// name, empty when the entry has only a short one.
struct FatNames {
  std::string short_name;
  std::string long_name;
};

// The folder's entries in on-disk order, "." and ".." left out; nullopt when the driver
// will not list them (not FAT, or an error).
std::optional<std::vector<FatNames>> read_fat_names(const std::filesystem::path& folder);

// Bytes free for files on the volume holding the folder (0 when the host will not say).
std::uint64_t free_bytes(const std::filesystem::path& folder);

}  // namespace ombrelix::platform::command
