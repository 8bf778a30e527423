#include "platform/command/version_text.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "platform/command/wine_version_text.h"
#include "platform/error.h"
#include "platform/registry/registry_export.h"

namespace ombrelix::platform::command {
namespace {

constexpr std::string_view kVersionMark = "[Version ";
constexpr std::string_view kWindows = "Windows";
// How far before "[Version " the "Windows" may start, and how long the number may be.
constexpr std::size_t kLongestName = 40;
constexpr std::size_t kLongestNumber = 24;
// COMMAND.COM of Windows 95 and 98 is under 100 KB; a bigger file is not read further.
constexpr std::streamsize kLongestCommandCom = 1 << 20;
constexpr std::string_view kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

bool printable(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E)
      return false;
  }
  return true;
}

// A version number: digits and periods ("4.10.2222").
bool is_version_number(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

// Registry strings may keep the NUL that ended them in memory.
std::string without_trailing_nuls(std::string text) {
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  return text;
}

// The start of a file of the drive; empty when it is missing or lies off the drive.
std::string read_start_of(const Drive& drive, std::string_view dos_path) {
  std::filesystem::path file;
  try {
    file = drive.resolve(dos_path);
  } catch (const Error&) {
    return {};
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    return {};
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(kLongestCommandCom), '\0');
  in.read(bytes.data(), kLongestCommandCom);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Version and VersionNumber of the registry in C:\WINDOWS\SYSTEM.DAT, when both are there
// and make sense.
std::optional<std::pair<std::string, std::string>> registry_version_values(const Drive& drive) {
  std::filesystem::path system_dat;
  try {
    system_dat = drive.resolve("C:\\WINDOWS\\SYSTEM.DAT");
  } catch (const Error&) {
    return std::nullopt;
  }
  const auto version = registry::find_string_value(system_dat, kCurrentVersionKey, "Version");
  const auto number = registry::find_string_value(system_dat, kCurrentVersionKey, "VersionNumber");
  if (!version || !number)
    return std::nullopt;
  std::pair<std::string, std::string> values{without_trailing_nuls(*version),
                                             without_trailing_nuls(*number)};
  if (values.first.empty() || !printable(values.first) || !is_version_number(values.second))
    return std::nullopt;
  return values;
}

}  // namespace

std::optional<std::string> version_in_command_com(std::string_view bytes) {
  for (std::size_t mark = bytes.find(kVersionMark); mark != std::string_view::npos;
       mark = bytes.find(kVersionMark, mark + 1)) {
    const std::size_t from = mark > kLongestName ? mark - kLongestName : 0;
    const std::size_t name = bytes.substr(from, mark - from).rfind(kWindows);
    const std::size_t close = bytes.substr(mark, kVersionMark.size() + kLongestNumber).find(']');
    if (name == std::string_view::npos || close == std::string_view::npos)
      continue;
    const std::string_view text = bytes.substr(from + name, mark - from - name + close + 1);
    const std::string_view number =
        bytes.substr(mark + kVersionMark.size(), close - kVersionMark.size());
    if (printable(text) && is_version_number(number))
      return std::string(text);
  }
  return std::nullopt;
}

std::string version_from_values(std::string_view version, std::string_view number) {
  // Windows 95's own text has a period after the name; 98's has none.
  const std::string name = version == "Windows 95" ? "Windows 95." : std::string(version);
  return name + " [Version " + std::string(number) + "]";
}

std::string installation_version_text(const Drive& drive) {
  if (const auto prefix = drive.wine_prefix())
    return wine_version_text(*prefix);
  if (const auto text = version_in_command_com(read_start_of(drive, "C:\\COMMAND.COM")))
    return *text;
  if (const auto values = registry_version_values(drive))
    return version_from_values(values->first, values->second);
  return std::string(kOwnVersionText);
}

}  // namespace ombrelix::platform::command
