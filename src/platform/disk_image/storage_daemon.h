#pragma once

#include <sys/types.h>

#include <filesystem>

#include "platform/disk_image/image_format.h"

namespace ombrelix::platform::disk_image {

// qemu-storage-daemon serving an image of any format QEMU reads as a vhost-user block device
// on a socket, for the user-mode kernel's virtio driver. QEMU's own image locks refuse a
// disk that a virtual machine holds.
class StorageDaemon {
 public:
  // Starts the daemon (found through PATH) in a process group of its own and waits until
  // the socket is ready; raises ImageRefusal with the daemon's own words when it will not
  // serve the image (in use, damaged, not of that format).
  StorageDaemon(const std::filesystem::path& image, std::string_view image_name, ImageFormat format,
                const std::filesystem::path& folder);
  // Stops the daemon as stop() does.
  ~StorageDaemon();
  StorageDaemon(const StorageDaemon&) = delete;
  StorageDaemon& operator=(const StorageDaemon&) = delete;

  const std::filesystem::path& socket() const { return socket_; }
  pid_t pid() const { return pid_; }
  // Ends the daemon with SIGTERM, which lets it flush and release its locks, and waits.
  void stop();

 private:
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

}  // namespace ombrelix::platform::disk_image
