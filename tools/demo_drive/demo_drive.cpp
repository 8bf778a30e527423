/*
 * Builds a sample Windows 9x drive as ordinary host files below a root folder. make_demo_drive
 * creates the folders, writes texts and program images generated by demo_files, adds the registry
 * from demo_hives and the optional fillers, and stamps the times as its final step. The presets
 * only fill in a DemoDriveOptions, whose defaults already describe Windows 98. A folder or file
 * that cannot be written throws, while a failure to set an attribute or a time is ignored.
 */
#include "demo_drive/demo_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "demo_drive/demo_files.h"
#include "demo_drive/demo_hives.h"
#include "demo_drive/large_drive.h"

namespace ombrelix::tools::demo_drive {
namespace {

namespace fs = std::filesystem;

// The name is the file name on disk and also the seed of the contents, so renaming an entry
// changes its bytes too.
struct DemoProgram {
  std::string_view name;
  std::size_t size;
};

// Files of C:\WINDOWS\SYSTEM and C:\WINDOWS, with sizes near those of Windows 98.
constexpr DemoProgram kSystemFiles[] = {
    {"KRNL386.EXE", 75490},   {"USER.EXE", 264016},     {"GDI.EXE", 312832},
    {"KERNEL32.DLL", 471040}, {"USER32.DLL", 57344},    {"GDI32.DLL", 155648},
    {"ADVAPI32.DLL", 69632},  {"COMMDLG.DLL", 97936},   {"MMSYSTEM.DLL", 70128},
    {"SHELL32.DLL", 1392640}, {"COMCTL32.DLL", 544016}, {"SYSTEM.DRV", 2176},
    {"KEYBOARD.DRV", 12320},  {"MOUSE.DRV", 8816},      {"COMM.DRV", 9280},
    {"VGA.DRV", 73200},       {"VMM32.VXD", 1197358},   {"VNETBIOS.VXD", 12059},
    {"IOS.VXD", 51522},       {"SETUPX.DLL", 353440},   {"Msvcrt.dll", 266293},
};
constexpr DemoProgram kWindowsFiles[] = {
    {"EXPLORER.EXE", 204288}, {"REGEDIT.EXE", 120320}, {"NOTEPAD.EXE", 53248},
    {"WIN.COM", 24791},       {"HIMEM.SYS", 33191},    {"SCANREGW.EXE", 146484},
};

// Mon 11 May 1998 20:01 in local time.
std::time_t default_file_time() {
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 98 and 4 mean May 1998.
  when.tm_year = 98;
  when.tm_mon = 4;
  when.tm_mday = 11;
  when.tm_hour = 20;
  when.tm_min = 1;
  // -1 lets mktime find out whether summer time applies on that day. A 0 would give 21:01 in zones
  // that have it in May.
  when.tm_isdst = -1;
  return std::mktime(&when);
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out a full disk while it can still be reported; the destructor would
  // swallow the error. A failed open ends up here as well, because the stream is already in a
  // failed state.
  if (!out.flush())
    throw std::runtime_error("cannot write " + path.string());
}

void make_folder(const fs::path& path) {
  // An existing folder counts as success, so a drive can be built over an earlier one.
  std::error_code error;
  fs::create_directories(path, error);
  if (error)
    throw std::runtime_error("cannot create " + path.string() + ": " + error.message());
}

// Hidden, system and read-only, as Windows keeps its registry files; only where the host
// stores DOS attributes (Samba's and Wine's extended attribute), and quietly not elsewhere.
void mark_hidden_system(const fs::path& path) {
  // The sum of the DOS bits read-only 0x01, hidden 0x02, system 0x04 and archive 0x20, stored as
  // text without a closing zero byte.
  static constexpr std::string_view kHiddenSystemReadOnly = "0x27";
  ::setxattr(path.c_str(), "user.DOSATTRIB", kHiddenSystemReadOnly.data(),
             kHiddenSystemReadOnly.size(), 0);
}

// Every entry below root gets the same time, the folders last so that writing their files
// does not move it again.
void set_times(const fs::path& root, std::time_t when) {
  // Access time first, then modification time.
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  std::vector<fs::path> folders;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) {
      folders.push_back(entry.path());
    } else {
      ::utimensat(AT_FDCWD, entry.path().c_str(), times, 0);
    }
  }
  // The iterator yields a folder before its contents, so walking backwards stamps inner folders
  // before outer ones. It does not yield root itself, which therefore gets its own call below.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    ::utimensat(AT_FDCWD, it->c_str(), times, 0);
  ::utimensat(AT_FDCWD, root.c_str(), times, 0);
}

}  // namespace

DemoDriveOptions windows98() {
  return {};
}

DemoDriveOptions windows95() {
  DemoDriveOptions options;
  options.command_com_version = "Windows 95. [Version 4.00.950]";
  options.registry_version = "Windows 95";
  options.registry_version_number = "4.00.950";
  return options;
}

// The version texts keep their defaults, but with both flags off nothing reads them. The folders,
// settings files and programs are still written.
DemoDriveOptions not_windows9x() {
  DemoDriveOptions options;
  options.command_com = false;
  options.hives = false;
  return options;
}

void make_demo_drive(const fs::path& root, const DemoDriveOptions& options) {
  const fs::path windows = root / "WINDOWS";
  const fs::path system = windows / "SYSTEM";
  // Creating the deepest folder also creates root and WINDOWS on the way.
  make_folder(system);
  make_folder(root / "Program Files" / "Accessories");

  if (options.command_com)
    write_file(root / "COMMAND.COM", command_com_bytes(options.command_com_version));
  write_file(root / "AUTOEXEC.BAT", autoexec_bat_text());
  write_file(root / "CONFIG.SYS", config_sys_text());
  write_file(root / "Program Files" / "Accessories" / "WORDPAD.EXE",
             program_bytes("WORDPAD.EXE", 204800));

  write_file(windows / "WIN.INI", win_ini_text());
  write_file(windows / "SYSTEM.INI", system_ini_text());
  write_file(windows / "Long File Name.txt", "A file whose name is longer than 8.3.\r\n");
  for (const DemoProgram& program : kWindowsFiles)
    write_file(windows / program.name, program_bytes(program.name, program.size));
  for (const DemoProgram& program : kSystemFiles)
    write_file(system / program.name, program_bytes(program.name, program.size));

  // The attribute can only be set on a file that exists, so marking follows writing.
  if (options.hives) {
    write_demo_hives(windows, options);
    mark_hidden_system(windows / "SYSTEM.DAT");
    mark_hidden_system(windows / "USER.DAT");
  }
  // Last, so that the fillers make up the counts with every other file in place.
  if (options.large)
    write_large_files(windows, system);
  // This has to stay the final step, since a later write would move the times again. A file_time
  // of 0 stands for the default, so the epoch itself cannot be asked for.
  set_times(root, options.file_time != 0 ? options.file_time : default_file_time());
}

}  // namespace ombrelix::tools::demo_drive
