/*
 * Times compare_directory_listing on a made-up pair of listings, with each search in turn.
 * write_pair puts the current listing and the baseline into the scratch drive's store, which the
 * services reach as c:\windows\ombrelix. Each iteration opens both under their file numbers,
 * compares them and closes them again.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "console/scan_status.h"
#include "detect/directory_comparison.h"
#include "detect/indexed_search.h"
#include "detect/stepwise_search.h"
#include "platform/services.h"
#include "run/run_state.h"
#include "scratch_drive.h"
#include "support/test_device.h"

namespace ombrelix::detect {
namespace {

std::string entry(int number, int size) {
  char line[64];
  std::snprintf(line, sizeof line, "F%07d DLL %13d  01-09-00 10:04a", number, size);
  return line;
}

// A listing of `lines` entries, of which `new_files` are not in the baseline: with the
// stepwise search each of them costs a read of the whole rest of the baseline.
void write_pair(const bench::ScratchDrive& drive, int lines, int new_files) {
  std::ofstream current(drive.store() / "winc_sys.dir", std::ios::binary);
  std::ofstream baseline(drive.store() / "winsys.dir", std::ios::binary);
  const int spacing = new_files > 0 ? lines / new_files : lines + 1;
  for (int i = 0; i < lines; ++i) {
    const bool is_new = new_files > 0 && i % spacing == 0;
    current << entry(is_new ? lines + i : i, 1000) << "\r\n";
    baseline << entry(i, 1000) << "\r\n";
  }
}

template <typename Search>
void BM_CompareSystemListing(benchmark::State& state) {
  bench::ScratchDrive drive;
  write_pair(drive, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  platform::TestDevice device;
  platform::Drive drive_c(drive.root());
  bench::NoCommands runner;
  platform::Services services(device, drive_c, runner);
  for (auto _ : state) {
    // Fresh state and reopened files make every iteration compare from the first line; this set-up
    // is timed too.
    run::RunState run_state(services);
    services.open_input("c:\\windows\\ombrelix\\winc_sys.dir", kCurrentCopyNumber);
    services.open_input("c:\\windows\\ombrelix\\winsys.dir", kBaselineNumber);
    Search search(services, "c:\\windows\\ombrelix\\winsys.dir");
    console::ChangeCounters counters(services, console::kSystemCounters);
    compare_directory_listing(services, run_state.progress, counters, kSystemDirectoryScan,
                              run_state.system, search);
    services.close(kCurrentCopyNumber);
    services.close(kBaselineNumber);
  }
}
// The last pair keeps one new file in ten at three times the length.
BENCHMARK_TEMPLATE(BM_CompareSystemListing, StepwiseSearch)
    ->Args({1000, 0})
    ->Args({1000, 10})
    ->Args({1000, 100})
    ->Args({3000, 300})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CompareSystemListing, IndexedSearch)
    ->Args({1000, 0})
    ->Args({1000, 10})
    ->Args({1000, 100})
    ->Args({3000, 300})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrelix::detect
