#include "demo_drive/demo_install.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "demo_drive/demo_files.h"
#include "demo_drive/demo_hives.h"
#include "demo_drive/large_drive.h"
#include "platform/drive.h"

namespace ombrelix::tools::demo_drive {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNewDllSize = 311296;
constexpr std::size_t kGrownComctlSize = 611328;
constexpr std::size_t kNewProgramSize = 1212416;

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + path.string());
}

// The text with `line` (CR LF added) inserted right after the first line equal to `after`.
std::string with_line_after(std::string text, std::string_view after, std::string_view line) {
  const std::string anchor = std::string(after) + "\r\n";
  const std::size_t at = text.find(anchor);
  if (at == std::string::npos)
    throw std::runtime_error("no line " + std::string(after));
  text.insert(at + anchor.size(), std::string(line) + "\r\n");
  return text;
}

std::string replaced_line(std::string text, std::string_view old_line, std::string_view line) {
  const std::size_t at = text.find(std::string(old_line) + "\r\n");
  if (at == std::string::npos)
    throw std::runtime_error("no line " + std::string(old_line));
  text.replace(at, old_line.size(), line);
  return text;
}

}  // namespace

void install_demo_application(const fs::path& root, DemoDriveOptions options) {
  const platform::Drive drive(root);
  const fs::path windows = drive.resolve("c:\\windows");
  const fs::path system = drive.resolve("c:\\windows\\system");
  if (!fs::is_directory(system))
    throw std::runtime_error("no demo drive in " + root.string());

  write_file(system / "PSHOP98.DLL", program_bytes("PSHOP98.DLL", kNewDllSize));
  write_file(drive.resolve("c:\\windows\\system\\comctl32.dll"),
             program_bytes("COMCTL32.DLL 5.80", kGrownComctlSize));
  write_file(windows / "PSHOP98.EXE", program_bytes("PSHOP98.EXE", kNewProgramSize));
  write_file(windows / "PSHOP98.INI", "[Settings]\r\nLastFile=\r\n");

  write_file(
      drive.resolve("c:\\windows\\win.ini"),
      replaced_line(win_ini_text(), "run=", "run=C:\\Program Files\\Paint Shop 98\\pstray.exe"));
  write_file(drive.resolve("c:\\windows\\system.ini"),
             with_line_after(system_ini_text(), "[386Enh]", "device=pshop98.vxd"));

  if (options.large)
    install_large_files(windows, system);
  if (options.hives) {
    options.application_installed = true;
    write_demo_hives(windows, options);
  }
}

}  // namespace ombrelix::tools::demo_drive
