/*
 * Finds a file's DOS attribute bits, from the FAT functions when the caller says the volume is FAT
 * and from an extended attribute otherwise, and decides whether dir hides the entry. An extended
 * attribute that is absent, unreadable or malformed gives nullopt, which keeps "not known" apart
 * from "no bits set". An entry with unknown attributes is shown.
 */
#include "platform/command/dos_attributes.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>

#include "platform/ascii.h"
#include "platform/command/fat_volume.h"

namespace ombrelix::platform::command {
namespace {

constexpr const char* kAttributeName = "user.DOSATTRIB";
// getxattr fails when the value is longer than the buffer, so such a value counts as no
// attributes.
constexpr std::size_t kLongestValueRead = 256;

std::optional<std::uint32_t> attributes_of_value(const std::array<char, kLongestValueRead>& value,
                                                 long length) {
  // A failed getxattr returns -1, which the cast below would turn into an enormous length.
  if (length <= 0)
    return std::nullopt;
  return parse_dos_attribute_text(std::string_view(value.data(), static_cast<std::size_t>(length)));
}

std::optional<std::uint32_t> attributes_from_xattr(const std::filesystem::path& path) {
  std::array<char, kLongestValueRead> value{};
  return attributes_of_value(value,
                             ::getxattr(path.c_str(), kAttributeName, value.data(), value.size()));
}

}  // namespace

std::optional<std::uint32_t> parse_dos_attribute_text(std::string_view value) {
  if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
    return std::nullopt;
  std::uint32_t bits = 0;
  std::size_t at = 2;
  for (; at < value.size() && value[at] != '\0'; ++at) {
    const std::optional<unsigned> digit = hex_digit(value[at]);
    // Eight hex digits fill the 32 bits, at positions 2 to 9; a ninth refuses the value instead of
    // shifting the first one out.
    if (!digit || at >= 2 + 8)
      return std::nullopt;
    bits = (bits << 4) | *digit;
  }
  // Catches "0x" followed at once by a NUL, which passes the size test but holds no digit.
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
  return attributes_from_xattr(folder / name);
}

bool hidden_from_dir(const std::optional<std::uint32_t>& attributes) {
  // 0x22 has the hidden bit and is left out; 0x20 has neither bit and is shown.
  return attributes && (*attributes & (kAttributeHidden | kAttributeSystem)) != 0;
}

}  // namespace ombrelix::platform::command
