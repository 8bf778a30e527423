#include "platform/command/dos_attributes.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "platform/ascii.h"
#include "platform/command/fat_volume.h"

namespace ombrelix::platform::command {
namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";
constexpr std::size_t kLongestValueRead = 256;

std::optional<std::uint32_t> attributes_of_value(const std::array<char, kLongestValueRead>& value,
                                                 long length) {
  if (length <= 0)
    return std::nullopt;
  return parse_dos_attribute_text(std::string_view(value.data(), static_cast<std::size_t>(length)));
}

std::optional<std::uint32_t> attributes_from_xattr(const std::filesystem::path& path) {
  std::array<char, kLongestValueRead> value{};
  return attributes_of_value(value,
                             ::getxattr(path.c_str(), kAttributeName, value.data(), value.size()));
}

// getxattrat (Linux 6.13) reads an attribute of an entry of an open folder, as fstatat reads
// its status; the C library has no wrapper for it yet. The number is that of the kernel's
// common table, the same on these machines.
#if defined(SYS_getxattrat)
constexpr long kGetXattrAt = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__)
constexpr long kGetXattrAt = 464;
#else
constexpr long kGetXattrAt = -1;
#endif

// The kernel's struct xattr_args.
struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};

// Set once the call has been refused as such, so that it is not asked again: by a kernel
// without it (ENOSYS) or a sandbox that does not let it through (which answers EPERM, never
// an answer of the file system to reading a user attribute). From then on every entry is
// asked by its whole path, which is always right.
std::atomic<bool> xattr_at_missing{kGetXattrAt < 0};

// The value's length, or -1 with errno set; follows a link as getxattr does.
long xattr_in_folder(int folder_fd, const char* name, std::array<char, kLongestValueRead>& value) {
  XattrArgs args{reinterpret_cast<std::uintptr_t>(value.data()),
                 static_cast<std::uint32_t>(value.size()), 0};
  return ::syscall(kGetXattrAt, folder_fd, name, 0, kAttributeName, &args, sizeof args);
}

// Only a value, or an answer that the file has none or that its file system keeps none, is
// taken from the look-up by name: for any other failure (a kernel without the call, a
// sandbox that refuses it, anything unforeseen) the entry is asked by its whole path, so that
// the answer is always the one that look-up gives.
std::optional<std::uint32_t> attributes_from_xattr_in_folder(int folder_fd,
                                                             const std::filesystem::path& folder,
                                                             const std::string& name) {
  if (!xattr_at_missing.load(std::memory_order_relaxed)) {
    std::array<char, kLongestValueRead> value{};
    const long length = xattr_in_folder(folder_fd, name.c_str(), value);
    if (length >= 0 || errno == ENODATA || errno == ENOTSUP)
      return attributes_of_value(value, length);
    if (errno == ENOSYS || errno == EPERM)
      xattr_at_missing.store(true, std::memory_order_relaxed);
  }
  return attributes_from_xattr(folder / name);
}

}  // namespace

std::optional<std::uint32_t> parse_dos_attribute_text(std::string_view value) {
  if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
    return std::nullopt;
  std::uint32_t bits = 0;
  std::size_t at = 2;
  for (; at < value.size() && value[at] != '\0'; ++at) {
    const std::optional<unsigned> digit = hex_digit(value[at]);
    if (!digit || at >= 2 + 8)
      return std::nullopt;
    bits = (bits << 4) | *digit;
  }
  if (at == 2)
    return std::nullopt;
  return bits;
}

std::optional<std::uint32_t> dos_attributes(const std::filesystem::path& path, bool on_fat) {
  if (on_fat)
    return fat_attributes(path);
  return attributes_from_xattr(path);
}

std::optional<std::uint32_t> dos_attributes_in_folder(int folder_fd,
                                                      const std::filesystem::path& folder,
                                                      const std::string& name, bool on_fat) {
  if (on_fat)
    return fat_attributes_in_folder(folder_fd, name);
  return attributes_from_xattr_in_folder(folder_fd, folder, name);
}

bool hidden_from_dir(const std::optional<std::uint32_t>& attributes) {
  return attributes && (*attributes & (kAttributeHidden | kAttributeSystem)) != 0;
}

}  // namespace ombrelix::platform::command
