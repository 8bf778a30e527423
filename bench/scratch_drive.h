#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/command_runner.h"
#include "support/temp_folder.h"

namespace ombrelix::bench {

// Commands that do nothing: the benchmarks lay out the store folder themselves.
class NoCommands : public platform::CommandRunner {
 public:
  void run(std::string_view, const platform::LineSink&) override {}
};

// A drive C: with an empty store folder, removed afterwards.
class ScratchDrive {
 public:
  ScratchDrive() { std::filesystem::create_directories(store()); }

  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path store() const { return root() / "windows" / "ombrelix"; }

 private:
  platform::TempFolder folder_;
};

// The process's high-water mark of resident memory, and its reset, so that a benchmark can
// report the peak of its own loop.
inline void reset_peak_memory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

inline double peak_memory_megabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:"))
      return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

}  // namespace ombrelix::bench
