#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "platform/command/interpreter.h"
#include "platform/drive.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::command {

// A drive C: in a fresh folder with a WINDOWS folder, and the interpreter on it; every line
// the commands show on the screen is kept.
class DriveTest : public ::testing::Test {
 protected:
  DriveTest() : drive_(temp_.path()), interpreter_(drive_) {
    std::filesystem::create_directory(temp_ / "WINDOWS");
  }

  void run(std::string_view line) {
    interpreter_.run(line, [this](std::string_view text) { screen_.emplace_back(text); });
  }

  // Writes a file below the drive (host path relative to its root) with a fixed time.
  std::filesystem::path file(std::string_view relative, std::string_view bytes,
                             std::time_t modified = kSomeTime) const {
    const std::filesystem::path path = temp_.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    temp_.write(relative, bytes);
    set_time(path, modified);
    return path;
  }

  static void set_time(const std::filesystem::path& path, std::time_t modified) {
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }

  // The smallest registry regedit exports: a SYSTEM.DAT with the Windows 98 version and a
  // USER.DAT with one desktop value.
  void write_small_registry() const {
    tools::creg::HiveKey system;
    system.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion").set_string("Version", "Windows 98");
    tools::creg::write_hive(temp_ / "WINDOWS" / "SYSTEM.DAT", system);
    tools::creg::HiveKey user;
    user.key(".DEFAULT\\Control Panel\\Desktop").set_string("Wallpaper", "(None)");
    tools::creg::write_hive(temp_ / "WINDOWS" / "USER.DAT", user);
  }

  std::string read(std::string_view relative) const { return temp_.read(relative); }
  bool exists(std::string_view relative) const {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(temp_.path() / relative, error));
  }

  // 1995-04-30 14:00 UTC.
  static constexpr std::time_t kSomeTime = 799250400;

  TempFolder temp_;
  Drive drive_;
  Interpreter interpreter_;
  std::vector<std::string> screen_;
};

}  // namespace ombrelix::platform::command
