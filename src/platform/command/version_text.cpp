#include "platform/command/version_text.h"

#include <fstream>
#include <iterator>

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

std::string read_start_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(kLongestCommandCom), '\0');
  in.read(bytes.data(), kLongestCommandCom);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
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
    if (printable(text))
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
  if (const auto text = version_in_command_com(read_start_of(drive.resolve("C:\\COMMAND.COM"))))
    return *text;
  const std::filesystem::path system_dat = drive.resolve("C:\\WINDOWS\\SYSTEM.DAT");
  const auto version = registry::find_string_value(system_dat, kCurrentVersionKey, "Version");
  const auto number = registry::find_string_value(system_dat, kCurrentVersionKey, "VersionNumber");
  if (version && number && !version->empty() && !number->empty() && printable(*version) &&
      printable(*number))
    return version_from_values(*version, *number);
  return std::string(kOwnVersionText);
}

}  // namespace ombrelix::platform::command
