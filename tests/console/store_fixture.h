#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"
#include "platform/drive.h"
#include "platform/screen_model.h"
#include "platform/services.h"
#include "platform/test_device.h"

// A drive C: with a Windows folder in a fresh temporary directory, and what the screen tests
// need around it.
namespace ombrelix::testing {

class TemporaryDrive {
 public:
  // `with_windows_folder` false leaves the drive empty, for a builder that lays out its own.
  explicit TemporaryDrive(bool with_windows_folder = true) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrelix-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    if (with_windows_folder)
      std::filesystem::create_directories(root_ / "windows");
  }
  ~TemporaryDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TemporaryDrive(const TemporaryDrive&) = delete;
  TemporaryDrive& operator=(const TemporaryDrive&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The store folder as the program finds it, whatever the case of the Windows folder.
  std::filesystem::path store() const {
    return platform::Drive(root_).resolve("c:\\windows\\ombrelix");
  }

  // Writes lines with CR LF ends into the store folder, creating it.
  void write_store_file(std::string_view name, const std::vector<std::string>& lines) const {
    std::filesystem::create_directories(store());
    std::ofstream out(store() / std::string(name), std::ios::binary);
    for (const auto& line : lines)
      out << line << "\r\n";
  }

 private:
  std::filesystem::path root_;
};

// Records every command line, and acts on the few the screens need: "md" makes the store
// folder, "ver" writes the version text. Calls `on_command` with each line first, so a test
// can look at the screen at that moment.
class RecordingRunner : public platform::CommandRunner {
 public:
  explicit RecordingRunner(const TemporaryDrive& drive) : drive_(drive) {}

  void run(std::string_view command_line, const platform::LineSink&) override {
    lines.emplace_back(command_line);
    if (on_command)
      on_command(command_line);
    if (makes_folders && command_line.starts_with("md "))
      std::filesystem::create_directories(drive_.store());
    if (command_line.starts_with("ver ") && std::filesystem::exists(drive_.store())) {
      std::ofstream(drive_.store() / "ver.txt", std::ios::binary) << "\r\n"
                                                                  << version_line << "\r\n";
    }
  }

  std::vector<std::string> lines;
  std::function<void(std::string_view)> on_command;
  std::string version_line = "Windows 98 [Version 4.10.2222]";
  bool makes_folders = true;

 private:
  const TemporaryDrive& drive_;
};

// Forwards to a test device and keeps a copy of the screen as it was at each pause and at
// each key taken: what the user sees while the program waits. With `answer_every_poll` every
// poll gets a key at once, so each key pause ends on its first poll.
class ScreenRecorder : public platform::Device {
 public:
  explicit ScreenRecorder(platform::TestDevice& inner) : inner_(inner) {}
  void watch(const platform::ScreenModel& screen) { screen_ = &screen; }

  void present(const platform::ScreenModel& screen, bool urgent) override {
    inner_.present(screen, urgent);
  }
  std::optional<platform::Key> take_key() override {
    std::optional<platform::Key> key =
        answer_every_poll ? platform::Key::character_key(' ') : inner_.take_key();
    if (key)
      at_keys.push_back(*screen_);
    return key;
  }
  void idle() override { inner_.idle(); }
  void wait_for_key() override {
    if (!answer_every_poll)
      inner_.wait_for_key();
  }
  void pause(int seconds) override {
    at_pauses.push_back(*screen_);
    inner_.pause(seconds);
  }
  platform::LocalTime now() override { return inner_.now(); }
  void bell() override { inner_.bell(); }

  bool answer_every_poll = false;
  std::vector<platform::ScreenModel> at_keys;
  std::vector<platform::ScreenModel> at_pauses;

 private:
  platform::TestDevice& inner_;
  const platform::ScreenModel* screen_ = nullptr;
};

// Everything a screen test runs on: a temporary drive C:, the test device seen through a
// screen recorder, a recording command runner and the primitives over them.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() { recorder.watch(services.screen()); }

  const platform::ScreenModel& screen() const { return services.screen(); }

  TemporaryDrive drive;
  platform::TestDevice device;
  ScreenRecorder recorder{device};
  platform::Drive drive_c{drive.root()};
  RecordingRunner runner{drive};
  platform::Services services{recorder, drive_c, runner};
};

}  // namespace ombrelix::testing
