#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "detect/directory_comparison.h"
#include "detect/stepwise_search.h"
#include "platform/services.h"
#include "run/run_state.h"
#include "support/test_device.h"

namespace ombrelix::detect {
namespace {

class NoCommands : public platform::CommandRunner {
 public:
  void run(std::string_view, const platform::LineSink&) override {}
};

// A drive C: with an empty store folder, removed afterwards.
class ScratchDrive {
 public:
  ScratchDrive() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ombrelix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      root_ = pattern;
    std::filesystem::create_directories(store());
  }
  ~ScratchDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path store() const { return root_ / "windows" / "ombrelix"; }

 private:
  std::filesystem::path root_;
};

std::string entry(int number, int size) {
  char line[64];
  std::snprintf(line, sizeof line, "F%07d DLL %13d  01-09-00 10:04a", number, size);
  return line;
}

// A listing of `lines` entries, of which `new_files` are not in the baseline: each of them
// costs a read of the whole rest of the baseline and its reopening.
void write_pair(const ScratchDrive& drive, int lines, int new_files) {
  std::ofstream current(drive.store() / "winc_sys.dir", std::ios::binary);
  std::ofstream baseline(drive.store() / "winsys.dir", std::ios::binary);
  const int spacing = new_files > 0 ? lines / new_files : lines + 1;
  for (int i = 0; i < lines; ++i) {
    const bool is_new = new_files > 0 && i % spacing == 0;
    current << entry(is_new ? lines + i : i, 1000) << "\r\n";
    baseline << entry(i, 1000) << "\r\n";
  }
}

void BM_CompareSystemListing(benchmark::State& state) {
  ScratchDrive drive;
  write_pair(drive, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  platform::TestDevice device;
  platform::Drive drive_c(drive.root());
  NoCommands runner;
  platform::Services services(device, drive_c, runner);
  for (auto _ : state) {
    run::RunState run_state(services);
    services.open_input("c:\\windows\\ombrelix\\winc_sys.dir", kCurrentCopyNumber);
    services.open_input("c:\\windows\\ombrelix\\winsys.dir", kBaselineNumber);
    StepwiseSearch search(services, "c:\\windows\\ombrelix\\winsys.dir");
    compare_directory_listing(run_state, kSystemDirectoryScan, search);
    services.close(kCurrentCopyNumber);
    services.close(kBaselineNumber);
  }
}
BENCHMARK(BM_CompareSystemListing)
    ->Args({1000, 0})
    ->Args({1000, 10})
    ->Args({1000, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrelix::detect
