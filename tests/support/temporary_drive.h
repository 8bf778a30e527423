#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive.h"
#include "support/crlf_files.h"
#include "support/temp_folder.h"

namespace ombrelix::testing {

// What a fresh drive holds before the test lays out the rest.
enum class DriveLayout {
  kEmpty,          // nothing: for a builder that lays out its own Windows
  kWindows,        // c:\windows alone
  kWindowsSystem,  // c:\windows\system: a Windows the program has never run on
  kStore,          // c:\windows\system and the store folder c:\windows\ombrelix
};

// A drive C: in a fresh temporary folder, removed with everything in it. Its folders are found
// as the program finds them, whatever the case a builder gave the Windows folder.
class TemporaryDrive {
 public:
  explicit TemporaryDrive(DriveLayout layout) {
    if (layout == DriveLayout::kWindows)
      std::filesystem::create_directories(folder_ / "windows");
    if (layout == DriveLayout::kWindowsSystem || layout == DriveLayout::kStore)
      std::filesystem::create_directories(folder_ / "windows" / "system");
    if (layout == DriveLayout::kStore)
      std::filesystem::create_directories(store());
  }

  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path windows() const { return resolve("c:\\windows"); }
  std::filesystem::path store() const { return resolve("c:\\windows\\ombrelix"); }
  std::filesystem::path store(std::string_view name) const { return store() / name; }

  // Writes lines with CR LF ends into the store folder, creating it.
  void write_store(std::string_view name, const std::vector<std::string>& lines) const {
    std::filesystem::create_directories(store());
    write_bytes(store(name), crlf_text(lines));
  }
  std::vector<std::string> store_lines(std::string_view name) const {
    return crlf_lines(read_bytes(store(name)));
  }
  bool store_has(std::string_view name) const { return std::filesystem::exists(store(name)); }

 private:
  std::filesystem::path resolve(std::string_view dos_path) const {
    return platform::Drive(root()).resolve(dos_path);
  }

  platform::TempFolder folder_;
};

}  // namespace ombrelix::testing
