#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {

// Records every command line the program runs and prints `output` for each. What the line then
// does depends on how the runner was made: nothing, the work of a real interpreter it hands the
// line on to, or, standing in for one on a drive, the little the screens need ("md" makes the
// store folder, "ver" writes the version text). The one stand-in for a command interpreter.
class RecordingRunner : public platform::CommandRunner {
 public:
  // Commands have no effect at all.
  RecordingRunner() = default;
  // Commands run in `interpreter`.
  explicit RecordingRunner(platform::CommandRunner& interpreter) : next_(&interpreter) {}
  // Commands act on `drive` as far as "md" and "ver" go.
  explicit RecordingRunner(const TemporaryDrive& drive) : drive_(&drive) {}

  void run(std::string_view command_line, const platform::LineSink& screen) override {
    lines.emplace_back(command_line);
    if (before_each)
      before_each(command_line);
    for (const std::string& line : output)
      screen(line);
    if (next_ != nullptr)
      next_->run(command_line, screen);
    else if (drive_ != nullptr)
      stand_in_for(command_line);
  }

  std::vector<std::string> lines;
  // What every command prints on the screen.
  std::vector<std::string> output;
  // Called with each command line before it runs: lets a test look at the screen or the store
  // folder at that moment.
  std::function<void(std::string_view)> before_each;
  // Standing in: what "ver" answers, and whether "md" makes the store folder.
  std::string version_line = "Windows 98 [Version 4.10.2222]";
  bool makes_folders = true;

 private:
  void stand_in_for(std::string_view command_line) const {
    if (makes_folders && command_line.starts_with("md "))
      std::filesystem::create_directories(drive_->store());
    if (command_line.starts_with("ver ") && std::filesystem::exists(drive_->store()))
      write_bytes(drive_->store("ver.txt"), "\r\n" + version_line + "\r\n");
  }

  platform::CommandRunner* next_ = nullptr;
  const TemporaryDrive* drive_ = nullptr;
};

}  // namespace ombrelix::testing
