#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ombrelix::platform::disk_image {

// Who else has the disk image (or block device) in use, in words for the user: a lock on it
// (QEMU's, a user-mode kernel's or any other program's fcntl or flock lock), another process
// holding it open as /proc shows (only processes the caller may look into), or, for a block
// device, a mount or another exclusive user. nullopt when nobody is seen to use it.
std::optional<std::string> image_holder(const std::filesystem::path& image);

}  // namespace ombrelix::platform::disk_image
