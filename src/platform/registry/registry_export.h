#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ombrelix::platform::registry {

// A hive file that cannot be read: missing, truncated, looping or pointing out of range.
// The message says which file and what is wrong with it, for the screen.
class HiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A hive file and the name its faults are reported under ("C:\WINDOWS\SYSTEM.DAT").
struct HiveFile {
  std::filesystem::path path;
  std::string shown_as;
};

// Writes the whole registry as REGEDIT4 text with CR LF line ends: HKEY_LOCAL_MACHINE from
// system_dat, then HKEY_USERS from user_dat. The text goes out as the keys are walked; what
// is held meanwhile is the two hives and the path of one key. Throws HiveError before
// writing anything when either hive's layout is unusable (not a registry file, too large
// for one, cut short), and on a damaged record when the walk meets it, after the text
// written so far: the caller must drop what it got then.
void export_registry(const std::filesystem::path& system_dat, const std::filesystem::path& user_dat,
                     std::ostream& out);
// The same, with the names the files are known by on the watched system.
void export_registry(const HiveFile& system_dat, const HiveFile& user_dat, std::ostream& out);
// The same, handing the text to `write` piece by piece.
void export_registry(const HiveFile& system_dat, const HiveFile& user_dat,
                     const std::function<void(std::string_view text)>& write);

// The data of a string value of a hive, looked up by key path ("SOFTWARE\Microsoft\...",
// without the root name) and value name, both without regard to case. nullopt when the
// hive, key or value is missing or unusable.
std::optional<std::string> find_string_value(const std::filesystem::path& hive,
                                             std::string_view key_path,
                                             std::string_view value_name);

}  // namespace ombrelix::platform::registry
