#pragma once

#include <filesystem>
#include <vector>

#include "platform/command/dir_format.h"

namespace ombrelix::platform::command {

// The entries dir shows for a host folder, in the order the host keeps them (never
// sorted): "." and ".." first unless the folder is the drive's root, then every entry that
// DOS would not hide. Short names are the volume's own on a FAT volume and made by the
// Windows 95 rules elsewhere.
std::vector<ListingEntry> read_listing_entries(const std::filesystem::path& folder, bool is_root);

}  // namespace ombrelix::platform::command
