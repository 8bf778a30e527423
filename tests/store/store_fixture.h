#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"
#include "platform/drive.h"
#include "platform/screen_model.h"
#include "platform/services.h"
#include "platform/temp_folder.h"
#include "platform/test_device.h"
#include "run/run_state.h"

// A drive C: in a fresh temporary folder with c:\windows\ombrelix in it, the services on the
// test device, and helpers to write and read store-folder files and the screen.
namespace ombrelix::fixture {

// 03-15-1999, 09:01:47: the run of the log examples.
inline constexpr platform::LocalTime kRunStart{1999, 3, 15, 9, 1, 47, 0};

// Records every command line, then hands it on to the interpreter when there is one.
class RecordingRunner : public platform::CommandRunner {
 public:
  explicit RecordingRunner(platform::CommandRunner* next = nullptr) : next_(next) {}
  void run(std::string_view command_line, const platform::LineSink& screen) override {
    lines.emplace_back(command_line);
    if (before_each)
      before_each(command_line);
    if (next_ != nullptr)
      next_->run(command_line, screen);
  }
  std::vector<std::string> lines;
  // Called with each command line before it runs: lets a test look at the store folder at
  // that moment.
  std::function<void(std::string_view)> before_each;

 private:
  platform::CommandRunner* next_;
};

inline std::string crlf_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::string screen_text(const platform::ScreenModel& screen, int row, int column,
                               int length) {
  std::string text;
  for (int c = column; c < column + length; ++c)
    text += static_cast<char>(screen.cell(row, c).glyph);
  return text;
}

inline platform::Attribute colour(int foreground, int background) {
  return platform::Attribute{static_cast<std::uint8_t>(foreground),
                             static_cast<std::uint8_t>(background), false};
}

// The test device that also keeps a copy of the screen as each pause begins, so a test can see
// what a scan left on the screen before the run went on.
class PauseSnapshotDevice : public platform::TestDevice {
 public:
  using TestDevice::TestDevice;
  void present(const platform::ScreenModel& screen, bool urgent) override {
    last_screen_ = &screen;
    TestDevice::present(screen, urgent);
  }
  void pause(int seconds) override {
    if (last_screen_ != nullptr)
      screens_at_pauses.push_back(*last_screen_);
    TestDevice::pause(seconds);
  }
  std::vector<platform::ScreenModel> screens_at_pauses;

 private:
  const platform::ScreenModel* last_screen_ = nullptr;
};

class DriveFolders {
 public:
  // Without the store folder the drive is one the program has never run on.
  explicit DriveFolders(bool with_store_folder = true) {
    std::filesystem::create_directories(windows_path() / "system");
    if (with_store_folder)
      std::filesystem::create_directories(store_path());
  }

  std::filesystem::path root() const { return folder_.path(); }
  std::filesystem::path windows_path() const { return folder_ / "windows"; }
  std::filesystem::path store_path() const { return windows_path() / "ombrelix"; }
  std::filesystem::path store_path(std::string_view name) const { return store_path() / name; }

  void write_store(std::string_view name, const std::vector<std::string>& lines) const {
    write_bytes(store_path(name), crlf_text(lines));
  }
  std::vector<std::string> store_lines(std::string_view name) const {
    return crlf_lines(read_bytes(store_path(name)));
  }
  bool store_has(std::string_view name) const { return std::filesystem::exists(store_path(name)); }

  static void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  platform::TempFolder folder_;
};

// Services and run state over a drive whose commands are only recorded.
class StoreFixture {
 public:
  explicit StoreFixture(platform::LocalTime start = kRunStart)
      : device(start), drive(folders.root()), services(device, drive, runner), state(services) {}

  platform::ScreenModel& screen() { return services.screen(); }
  std::string text_at(int row, int column, int length) {
    return screen_text(screen(), row, column, length);
  }
  platform::Attribute colour_at(int row, int column) {
    return screen().cell(row, column).attribute;
  }

  DriveFolders folders;
  PauseSnapshotDevice device;
  platform::Drive drive;
  RecordingRunner runner;
  platform::Services services;
  run::RunState state;
};

}  // namespace ombrelix::fixture
