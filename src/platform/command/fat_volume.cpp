/*
 * Puts questions about a FAT volume to the Linux driver through statfs and ioctl calls, each on a
 * descriptor opened for that question, and turns a failed call into an empty result. The label and
 * the dot entry times come from FatDisk instead, which is given the serial number read here so
 * that it can recognise the volume. For the times, the host path is first turned into short names
 * by listing each folder on the way with read_fat_names.
 */
#include "platform/command/fat_volume.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/ascii.h"
#include "platform/unique_fd.h"

namespace ombrelix::platform::command {
namespace {

// Opens for reading; not open when the open fails.
UniqueFd open_for_reading(const std::filesystem::path& path, int flags) {
  return UniqueFd(::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC));
}

std::string trimmed_right(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  // "ABC  " has its last non-blank at 2 and is cut from 3 on; text of blanks alone becomes empty.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// The short names leading from the volume's root to the folder (empty for the root itself):
// the folders above it are climbed for as long as they lie on the same volume.
std::optional<std::vector<std::string>> folder_path_on_volume(std::filesystem::path folder) {
  folder = folder.lexically_normal();
  // A path ending in a slash keeps it when normalised and so has an empty last name, which no
  // entry could match.
  if (!folder.has_filename())
    folder = folder.parent_path();
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0)
    return std::nullopt;
  std::vector<std::filesystem::path> chain;  // the folder and its parents up to the root
  for (std::filesystem::path at = folder;;) {
    const std::filesystem::path parent = at.parent_path();
    struct stat above {};
    // A change of device marks the mount point, which is left out of the chain: with a volume
    // mounted at /mnt/c, /mnt/c/WINDOWS/TEMP gives TEMP, then WINDOWS.
    if (parent == at || ::stat(parent.c_str(), &above) != 0 || above.st_dev != status.st_dev)
      break;
    chain.push_back(at);
    at = parent;
  }
  std::vector<std::string> short_names;
  // The chain runs from the deepest folder upwards, while the names must lead down from the root.
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    const auto entries = read_fat_names(at->parent_path());
    if (!entries)
      return std::nullopt;
    const std::string name = at->filename().string();
    const auto found = std::find_if(entries->begin(), entries->end(), [&](const FatNames& entry) {
      return same_ignoring_ascii_case(entry.long_name, name) ||
             same_ignoring_ascii_case(entry.short_name, name);
    });
    if (found == entries->end())
      return std::nullopt;
    // The short name is kept even when the long one matched, since the lookup in the sectors goes
    // by short names.
    short_names.push_back(found->short_name);
  }
  return short_names;
}

std::optional<std::uint32_t> attributes_of_open_file(const UniqueFd& file) {
  __u32 attributes = 0;
  if (!file.is_open() || ::ioctl(file.get(), FAT_IOCTL_GET_ATTRIBUTES, &attributes) != 0)
    return std::nullopt;
  return attributes;
}

}  // namespace

bool is_fat_volume(const std::filesystem::path& folder) {
  struct statfs info {};
  return ::statfs(folder.c_str(), &info) == 0 && info.f_type == MSDOS_SUPER_MAGIC;
}

std::optional<std::uint32_t> fat_volume_serial(const std::filesystem::path& folder) {
  if (!is_fat_volume(folder))
    return std::nullopt;
  const UniqueFd directory = open_for_reading(folder, O_DIRECTORY);
  __u32 serial = 0;
  if (!directory.is_open() || ::ioctl(directory.get(), FAT_IOCTL_GET_VOLUME_ID, &serial) != 0)
    return std::nullopt;
  return serial;
}

std::optional<std::string> fat_volume_label(const std::filesystem::path& folder) {
  const auto serial = fat_volume_serial(folder);
  if (!serial)
    return std::nullopt;
  // Once the sectors are found their answer is final: a volume without a label entry gives
  // nullopt, not the driver's label.
  if (const auto disk = FatDisk::of_mounted_folder(folder, *serial))
    return disk->label();
  const UniqueFd directory = open_for_reading(folder, O_DIRECTORY);
  std::array<char, FSLABEL_MAX> label{};
  if (!directory.is_open() || ::ioctl(directory.get(), FS_IOC_GETFSLABEL, label.data()) != 0)
    return std::nullopt;
  // Trimming comes before the comparison, so that a blank-padded "NO NAME" is also taken as no
  // label.
  std::string text = trimmed_right(std::string(label.data()));
  if (text.empty() || text == "NO NAME")
    return std::nullopt;
  return text;
}

std::optional<std::uint32_t> fat_attributes(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting for a writer should the path be a named pipe.
  return attributes_of_open_file(open_for_reading(path, O_NONBLOCK));
}

std::optional<std::uint32_t> fat_attributes_in_folder(int folder_fd, const std::string& name) {
  return attributes_of_open_file(
      UniqueFd(::openat(folder_fd, name.c_str(), O_NONBLOCK | O_RDONLY | O_CLOEXEC)));
}

std::optional<std::vector<FatNames>> read_fat_names(const std::filesystem::path& folder) {
  if (!is_fat_volume(folder))
    return std::nullopt;
  const UniqueFd directory = open_for_reading(folder, O_DIRECTORY);
  if (!directory.is_open())
    return std::nullopt;
  std::vector<FatNames> entries;
  for (;;) {
    // Each call yields one entry, the short name in both[0] and the long one in both[1], and moves
    // the descriptor's position on, so the whole loop must use the same descriptor.
    struct __fat_dirent both[2] = {};
    const int filled = ::ioctl(directory.get(), VFAT_IOCTL_READDIR_BOTH, both);
    // An error midway drops the entries gathered so far, so a partial list is never returned as
    // complete.
    if (filled < 0)
      return std::nullopt;
    if (filled == 0 || both[0].d_reclen == 0)
      break;
    // The driver puts the name's length in d_reclen; a length of 0 for the long name leaves it
    // empty.
    FatNames names{std::string(both[0].d_name, both[0].d_reclen),
                   std::string(both[1].d_name, both[1].d_reclen)};
    if (names.short_name == "." || names.short_name == "..")
      continue;
    entries.push_back(std::move(names));
  }
  return entries;
}

std::optional<DotEntryTimes> fat_dot_entry_times(const std::filesystem::path& folder) {
  const auto serial = fat_volume_serial(folder);
  if (!serial)
    return std::nullopt;
  // Climbing needs an absolute path: the parent of a bare "TEMP" is empty, stat fails on it, and
  // the folder would pass for the root.
  const auto path = folder_path_on_volume(std::filesystem::absolute(folder));
  if (!path)
    return std::nullopt;
  const auto disk = FatDisk::of_mounted_folder(folder, *serial);
  return disk ? disk->dot_entry_times(*path) : std::nullopt;
}

std::uint64_t free_bytes(const std::filesystem::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0)
    return 0;
  // Widened before multiplying: 1048576 blocks of 4096 bytes are already 4 GiB, too much for 32
  // bits.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace ombrelix::platform::command
