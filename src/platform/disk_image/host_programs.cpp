/*
 * Looks up what the host has installed, programs by walking PATH and kernel modules by probing
 * version folders, and reports a miss as an empty path.
 */
#include "platform/disk_image/host_programs.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModulesRoot = "/usr/lib/uml/modules";

}  // namespace

fs::path program_in_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // With `<=`, an empty entry after a final colon is still visited; empty entries stand for the
  // current folder.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path folder = end > start ? fs::path(folders.substr(start, end - start)) : ".";
    const fs::path candidate = folder / name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return fs::absolute(candidate);
    start = end + 1;
  }
  return {};
}

fs::path kernel_modules_folder() {
  std::error_code error;
  // With the error code, a missing root folder gives an empty loop instead of an exception.
  for (const fs::directory_entry& version : fs::directory_iterator(kModulesRoot, error)) {
    if (fs::exists(version.path() / "kernel" / "fs" / "fat" / "vfat.ko", error))
      return version.path();
  }
  return {};
}

}  // namespace ombrelix::platform::disk_image
