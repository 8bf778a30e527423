#pragma once

#include <filesystem>

namespace ombrelix::platform {

// The syncs that give the store folder its order on the disk. A folder's entries (a file put
// in place by a rename, a file removed, a folder made) reach the disk only when the folder is
// synced; without it, a power cut can keep a later step and lose an earlier one.

// Syncs the folder itself; throws std::system_error when the disk reports a failure. A file
// system that cannot sync a folder at all (it keeps no such order to give) counts as synced.
void sync_folder(const std::filesystem::path& folder);

// Syncs the folder that holds `entry`.
void sync_folder_of(const std::filesystem::path& entry);

// Syncs the bytes of an existing file (appended through another descriptor, or by another
// process); a file that does not exist has nothing to sync. Throws std::system_error.
void sync_file(const std::filesystem::path& file);

}  // namespace ombrelix::platform
