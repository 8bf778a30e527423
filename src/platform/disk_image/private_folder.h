#pragma once

#include <filesystem>

namespace ombrelix::platform::disk_image {

// A folder only the user can enter, for the request, the outcome, the mount point, the
// kernel's own files and the daemon's socket; removed with everything in it when it goes.
// Its path holds no blank, quote or comma, so it can stand on a kernel's command line.
class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Whether `text` can stand as one word of a kernel's command line and of QEMU's options.
bool is_plain_word(const std::string& text);

}  // namespace ombrelix::platform::disk_image
