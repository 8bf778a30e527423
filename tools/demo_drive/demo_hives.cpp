/*
 * Builds two registry trees in memory and hands them to creg to be written as SYSTEM.DAT and
 * USER.DAT. The system tree starts with the large hive if asked for, gets the demo keys on top and
 * ends with the installed application's keys. An installation is thus shown by building the whole
 * tree again with application_installed set, not by editing the file on disk. The user tree takes
 * nothing from the options.
 */
#include "demo_drive/demo_hives.h"

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "demo_drive/large_drive.h"

namespace ombrelix::tools::demo_drive {
namespace {

using creg::HiveKey;

// What the demo application's setup writes: its own key and a Run entry.
void add_installed_application(HiveKey& root) {
  HiveKey& application = root.key("SOFTWARE\\Ombrelix Demo\\Paint Shop 98\\1.0");
  application.set_string("InstallDir", "C:\\Program Files\\Paint Shop 98");
  application.set_dword("Installed", 1);
  // The same Run key in which system_registry has put ScanRegistry, so the entry joins that one.
  root.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run")
      .set_string("PaintShopTray", "C:\\Program Files\\Paint Shop 98\\pstray.exe");
}

HiveKey system_registry(const DemoDriveOptions& options) {
  HiveKey root;
  // The flag is passed on because the large part has install changes of its own: 9,600 changed
  // values and 1,000 added components.
  if (options.large)
    add_large_registry(root, options.application_installed);
  HiveKey& current = root.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  current.set_string("ProgramFilesDir", "C:\\Program Files");
  current.set_string("SystemRoot", "C:\\WINDOWS");
  current.set_string("Version", options.registry_version);
  current.set_string("VersionNumber", options.registry_version_number);
  // The blank before the A is part of the value.
  current.set_string("SubVersionNumber", " A");
  current.set_string("ProductName", "Microsoft Windows 98");
  current.set_string("RegisteredOwner", "Demo User");
  current.key("Run").set_string("ScanRegistry", "C:\\WINDOWS\\scanregw.exe /autorun");
  // Asked for only so that the key exists; it gets no values.
  current.key("RunServices");
  // The text stored here names the class key that the next statement fills, so the two must agree.
  root.key("SOFTWARE\\Classes\\.txt").set_string("", "txtfile");
  root.key("SOFTWARE\\Classes\\txtfile\\shell\\open\\command")
      .set_string("", "C:\\WINDOWS\\NOTEPAD.EXE %1");
  HiveKey& control = root.key("System\\CurrentControlSet\\control");
  control.set_string("Current User", "Demo User");
  control.key("ComputerName\\ComputerName").set_string("ComputerName", "DEMO98");
  root.key("System\\CurrentControlSet\\Services\\VxD\\VCACHE").set_dword("MinFileCache", 2048);
  // The length is given because a string made from the bare literal would end at its first zero
  // byte and leave the value empty.
  root.key("Enum\\Root\\*PNP0C01\\0000")
      .set_binary("ConfigFlags", std::string("\x00\x00\x00\x00", 4));
  // Comes after the demo keys, so the application's entries are laid over a complete registry.
  if (options.application_installed)
    add_installed_application(root);
  return root;
}

// Nothing here depends on application_installed, so an installation leaves this tree as it was.
HiveKey user_registry() {
  HiveKey root;
  HiveKey& defaults = root.key(".DEFAULT");
  HiveKey& desktop = defaults.key("Control Panel\\Desktop");
  desktop.set_string("Wallpaper", "(None)");
  desktop.set_string("ScreenSaveActive", "1");
  defaults.key("Control Panel\\Colors").set_string("Background", "0 128 128");
  // Without the length of 8, only the first byte, 0x24, would be kept.
  defaults.key("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer")
      .set_binary("ShellState", std::string("\x24\x00\x00\x00\x33\x28\x00\x00", 8));
  return root;
}

}  // namespace

void write_demo_hives(const std::filesystem::path& windows_folder,
                      const DemoDriveOptions& options) {
  // make_demo_drive marks both files by these exact names afterwards, so a change of spelling is
  // needed in both places.
  creg::write_hive(windows_folder / "SYSTEM.DAT", system_registry(options));
  creg::write_hive(windows_folder / "USER.DAT", user_registry());
}

}  // namespace ombrelix::tools::demo_drive
