#pragma once

#include <stdexcept>
#include <string>

namespace ombrelix::platform::disk_image {

// Why a disk image is not used as drive C:, as one line for the user (without the program's
// name). Raised before anything is written to the image.
class ImageRefusal : public std::runtime_error {
 public:
  explicit ImageRefusal(const std::string& why) : std::runtime_error(why) {}
};

}  // namespace ombrelix::platform::disk_image
