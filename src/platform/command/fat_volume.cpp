#include "platform/command/fat_volume.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>

namespace ombrelix::platform::command {
namespace {

// Closes the descriptor when the reading is done.
class OpenDescriptor {
 public:
  OpenDescriptor(const std::filesystem::path& path, int flags)
      : fd_(::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC)) {}
  ~OpenDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string trimmed_right(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

bool is_fat_volume(const std::filesystem::path& folder) {
  struct statfs info {};
  return ::statfs(folder.c_str(), &info) == 0 && info.f_type == MSDOS_SUPER_MAGIC;
}

std::optional<std::uint32_t> fat_volume_serial(const std::filesystem::path& folder) {
  if (!is_fat_volume(folder))
    return std::nullopt;
  OpenDescriptor directory(folder, O_DIRECTORY);
  __u32 serial = 0;
  if (!directory.is_open() || ::ioctl(directory.fd(), FAT_IOCTL_GET_VOLUME_ID, &serial) != 0)
    return std::nullopt;
  return serial;
}

std::optional<std::string> fat_volume_label(const std::filesystem::path& folder) {
  if (!is_fat_volume(folder))
    return std::nullopt;
  OpenDescriptor directory(folder, O_DIRECTORY);
  std::array<char, FSLABEL_MAX> label{};
  if (!directory.is_open() || ::ioctl(directory.fd(), FS_IOC_GETFSLABEL, label.data()) != 0)
    return std::nullopt;
  std::string text = trimmed_right(std::string(label.data()));
  if (text.empty() || text == "NO NAME")
    return std::nullopt;
  return text;
}

std::optional<std::uint32_t> fat_attributes(const std::filesystem::path& path) {
  OpenDescriptor file(path, O_NONBLOCK);
  __u32 attributes = 0;
  if (!file.is_open() || ::ioctl(file.fd(), FAT_IOCTL_GET_ATTRIBUTES, &attributes) != 0)
    return std::nullopt;
  return attributes;
}

std::optional<std::vector<FatNames>> read_fat_names(const std::filesystem::path& folder) {
  if (!is_fat_volume(folder))
    return std::nullopt;
  OpenDescriptor directory(folder, O_DIRECTORY);
  if (!directory.is_open())
    return std::nullopt;
  std::vector<FatNames> entries;
  for (;;) {
    struct __fat_dirent both[2] = {};
    const int filled = ::ioctl(directory.fd(), VFAT_IOCTL_READDIR_BOTH, both);
    if (filled < 0)
      return std::nullopt;
    if (filled == 0 || both[0].d_reclen == 0)
      break;
    FatNames names{std::string(both[0].d_name, both[0].d_reclen),
                   std::string(both[1].d_name, both[1].d_reclen)};
    if (names.short_name == "." || names.short_name == "..")
      continue;
    entries.push_back(std::move(names));
  }
  return entries;
}

std::uint64_t free_bytes(const std::filesystem::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0)
    return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace ombrelix::platform::command
