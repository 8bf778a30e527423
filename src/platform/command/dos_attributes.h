#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::platform::command {

inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;

// The DOS attribute bits in a "user.DOSATTRIB" extended attribute, as Samba and Wine keep
// them on hosts without FAT attributes. Both write the bits as hex text ("0x22"); Samba's
// newer binary form starts with the same text, NUL-terminated, and repeats the bits after
// it, so the text is all that is read. nullopt when the value holds no such text.
std::optional<std::uint32_t> parse_dos_attribute_text(std::string_view value);

// The DOS attributes of a host file: from the FAT driver on a FAT volume, else from
// "user.DOSATTRIB". nullopt when the host keeps none.
std::optional<std::uint32_t> dos_attributes(const std::filesystem::path& path, bool on_fat);

// The same for the entry `name` of `folder`, held open as `folder_fd`. On FAT the entry is
// asked in the open folder by its name alone; an extended attribute is asked by the whole
// path (fgetxattr would need the file itself opened, which a device or a FIFO must not be).
std::optional<std::uint32_t> dos_attributes_in_folder(int folder_fd,
                                                      const std::filesystem::path& folder,
                                                      const std::string& name, bool on_fat);

// dir leaves out what DOS hides from it.
bool hidden_from_dir(const std::optional<std::uint32_t>& attributes);

}  // namespace ombrelix::platform::command
