/*
 * Plays the installation of a small application on a drive that make_demo_drive has built, and
 * collects a readable line for each kind of change. The old files are not read: WIN.INI,
 * SYSTEM.INI and the registry are generated afresh with the additions in them, which is why the
 * options must match the first build. Running it again therefore writes the same contents. There
 * is no rollback, so an exception halfway leaves the earlier changes on the drive.
 */
#include "demo_drive/demo_install.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "demo_drive/demo_files.h"
#include "demo_drive/demo_hives.h"
#include "demo_drive/large_drive.h"
#include "platform/command/dir_format.h"
#include "platform/drive.h"

namespace ombrelix::tools::demo_drive {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNewDllSize = 311296;
// Has to stay above the 544,016 bytes that make_demo_drive gives COMCTL32.DLL, since the change is
// reported as a larger file.
constexpr std::size_t kGrownComctlSize = 611328;
constexpr std::size_t kNewProgramSize = 1212416;

// Files written here keep the host's current time, unlike the fixed time that make_demo_drive
// stamps on the drive.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + path.string());
}

// The text with `line` (CR LF added) inserted right after the first line equal to `after`.
std::string with_line_after(std::string text, std::string_view after, std::string_view line) {
  // The line end in the anchor keeps out lines that merely begin with the text. The start of the
  // line is not tested, so callers need a text that no earlier line ends with.
  const std::string anchor = std::string(after) + "\r\n";
  const std::size_t at = text.find(anchor);
  if (at == std::string::npos)
    throw std::runtime_error("no line " + std::string(after));
  // For "[386Enh]" the insertion point lies 8 + 2 characters past the match, which makes the new
  // line the first of its section.
  text.insert(at + anchor.size(), std::string(line) + "\r\n");
  return text;
}

// Swaps the text of the line only and leaves its CR LF standing: for "run=" just 4 characters are
// replaced. As above, a missing line throws.
std::string replaced_line(std::string text, std::string_view old_line, std::string_view line) {
  const std::size_t at = text.find(std::string(old_line) + "\r\n");
  if (at == std::string::npos)
    throw std::runtime_error("no line " + std::string(old_line));
  text.replace(at, old_line.size(), line);
  return text;
}

std::string in_bytes(std::size_t size) {
  return platform::command::group_thousands(size) + " bytes";
}

}  // namespace

std::vector<std::string> install_demo_application(const fs::path& root, DemoDriveOptions options) {
  const platform::Drive drive(root);
  const fs::path windows = drive.resolve("c:\\windows");
  const fs::path system = drive.resolve("c:\\windows\\system");
  // Checked before the first write, so a folder that is no demo drive stays untouched.
  if (!fs::is_directory(system))
    throw std::runtime_error("no demo drive in " + root.string());

  std::vector<std::string> changes;
  write_file(system / "PSHOP98.DLL", program_bytes("PSHOP98.DLL", kNewDllSize));
  changes.push_back("new file C:\\WINDOWS\\SYSTEM\\PSHOP98.DLL (" + in_bytes(kNewDllSize) + ")");
  // The seed differs from the plain file name on purpose: with the same seed, the larger file
  // would begin with exactly the bytes of the old one. The path goes through resolve because
  // another spelling of an existing name would create a second file on a host that tells upper
  // from lower case.
  write_file(drive.resolve("c:\\windows\\system\\comctl32.dll"),
             program_bytes("COMCTL32.DLL 5.80", kGrownComctlSize));
  changes.push_back("replaced C:\\WINDOWS\\SYSTEM\\COMCTL32.DLL by a larger one (" +
                    in_bytes(kGrownComctlSize) + ")");
  write_file(windows / "PSHOP98.EXE", program_bytes("PSHOP98.EXE", kNewProgramSize));
  changes.push_back("new file C:\\WINDOWS\\PSHOP98.EXE (" + in_bytes(kNewProgramSize) + ")");
  write_file(windows / "PSHOP98.INI", "[Settings]\r\nLastFile=\r\n");
  changes.push_back("new file C:\\WINDOWS\\PSHOP98.INI");

  // Starts from the generated text, so the result does not depend on what WIN.INI holds at this
  // moment.
  write_file(
      drive.resolve("c:\\windows\\win.ini"),
      replaced_line(win_ini_text(), "run=", "run=C:\\Program Files\\Paint Shop 98\\pstray.exe"));
  changes.push_back("WIN.INI: run=C:\\Program Files\\Paint Shop 98\\pstray.exe");
  write_file(drive.resolve("c:\\windows\\system.ini"),
             with_line_after(system_ini_text(), "[386Enh]", "device=pshop98.vxd"));
  changes.push_back("SYSTEM.INI: device=pshop98.vxd under [386Enh]");

  // The 300 files are 100 new ones in each of the two folders and 100 fillers that grow in SYSTEM.
  if (options.large) {
    install_large_files(windows, system);
    changes.push_back(
        "the large installation: 300 files changed or added in C:\\WINDOWS and "
        "C:\\WINDOWS\\SYSTEM");
  }
  if (options.hives) {
    // options is this function's own copy, so the caller's flag does not change.
    options.application_installed = true;
    write_demo_hives(windows, options);
    changes.push_back("registry: HKEY_LOCAL_MACHINE\\SOFTWARE\\Ombrelix Demo\\Paint Shop 98\\1.0");
    changes.push_back(
        "registry: PaintShopTray under HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\"
        "CurrentVersion\\Run");
  }
  return changes;
}

}  // namespace ombrelix::tools::demo_drive
