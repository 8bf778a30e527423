#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_folder.h"

namespace ombrelix::testing {

// A Wine prefix written by hand in a fresh folder: drive_c with its windows folder, and
// system.reg, userdef.reg and user.reg holding the given keys under the headers Wine 8
// writes. Every file starts out with no keys.
class WinePrefixFiles {
 public:
  static constexpr std::string_view kUserRoot = "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000";

  WinePrefixFiles() {
    std::filesystem::create_directories(drive_c() / "windows");
    system("");
    user_default("");
    user("");
  }

  const std::filesystem::path& prefix() const { return temp_.path(); }
  std::filesystem::path drive_c() const { return temp_ / "drive_c"; }

  void system(std::string_view keys) const { write("system.reg", "REGISTRY\\\\Machine", keys); }
  void user_default(std::string_view keys) const {
    write("userdef.reg", "REGISTRY\\\\User\\\\.Default", keys);
  }
  void user(std::string_view keys) const { write("user.reg", kUserRoot, keys); }

 private:
  void write(std::string_view name, std::string_view root, std::string_view keys) const {
    temp_.write(name, "WINE REGISTRY Version 2\n;; All keys relative to " + std::string(root) +
                          "\n\n#arch=win64\n\n" + std::string(keys));
  }

  platform::TempFolder temp_;
};

}  // namespace ombrelix::testing
