// The registry export of a fresh Wine 8 prefix set to Windows 98 (about 9,000 keys in
// system.reg): ours, read from Wine's files, against Wine's own regedit /E of the same prefix.
// Both are measured as a user runs them, a whole program each (ombrelix-command with its
// start /w regedit -e line, and wine regedit /E with its wineserver already running, which
// spares Wine the loading of the registry); ours is also measured inside the process. The
// benchmarks do nothing where Wine is not installed.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/registry/wine_export.h"
#include "support/wine_session.h"

namespace ombrelix::platform::registry {
namespace {

namespace fs = std::filesystem;

const testing::WineSession* wine_or_skip(benchmark::State& state) {
  std::string why_not;
  const testing::WineSession* wine = testing::WineSession::shared(why_not);
  if (wine == nullptr)
    state.SkipWithError(("no Wine here: " + why_not).c_str());
  return wine;
}

// The folder this benchmark program was started from: build/, beside ombrelix-command.
fs::path program_folder() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path();
}

void BM_WineExportInProcess(benchmark::State& state) {
  const testing::WineSession* wine = wine_or_skip(state);
  if (wine == nullptr)
    return;
  const WineRegistryFiles files = WineRegistryFiles::of_prefix(wine->prefix());
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    export_wine_registry(files, [&bytes](std::string_view text) { bytes += text.size(); });
  }
  state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["system_reg_MB"] = static_cast<double>(fs::file_size(files.system.path)) / 1e6;
}
BENCHMARK(BM_WineExportInProcess)->Unit(benchmark::kMillisecond);

void BM_WineExportOurCommand(benchmark::State& state) {
  const testing::WineSession* wine = wine_or_skip(state);
  if (wine == nullptr)
    return;
  const std::string command = (program_folder() / "ombrelix-command").string();
  ::setenv("OMBRELIX_DRIVE_C", wine->drive_c().c_str(), 1);
  for (auto _ : state) {
    if (wine->run({command, "/C", "start /w c:\\windows\\regedit -e c:\\ours.reg"}) != 0)
      state.SkipWithError("ombrelix-command failed");
  }
  fs::remove(wine->drive_c() / "ours.reg");
}
BENCHMARK(BM_WineExportOurCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WineExportWinesRegedit(benchmark::State& state) {
  const testing::WineSession* wine = wine_or_skip(state);
  if (wine == nullptr)
    return;
  // A server that stays up keeps the registry loaded between the runs.
  wine->run({"wineserver", "-p"});
  wine->wine({"cmd", "/c", "rem"});
  for (auto _ : state) {
    if (wine->wine({"regedit", "/E", "C:\\wine.reg"}) != 0)
      state.SkipWithError("wine regedit /E failed");
  }
  wine->end();
  fs::remove(wine->drive_c() / "wine.reg");
}
BENCHMARK(BM_WineExportWinesRegedit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace ombrelix::platform::registry
