// The registry comparison of a well-used Windows 98 machine after an install: an export of
// 51,020 keys and 204,000 values (13.5 MB), of which the install changed `changed` values and
// added a key with four values for every tenth change (9,600 changes and 960 keys for the
// install of a large application). Every changed or added value is a miss of the forward
// search: the stepwise search then reads the rest of the baseline again, the indexed search
// looks the next line up. The second argument keeps the logs open between records as the
// scans do (1) or opens and closes them for each record (0). peak_rss_MB is the process's
// high-water mark over the benchmark's own loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "console/scan_status.h"
#include "detect/indexed_search.h"
#include "detect/registry_comparison.h"
#include "detect/stepwise_search.h"
#include "platform/files_kept_open.h"
#include "platform/registry/regedit4_format.h"
#include "platform/services.h"
#include "run/run_state.h"
#include "scratch_drive.h"
#include "support/test_device.h"

namespace ombrelix::detect {
namespace {

constexpr std::size_t kTops = 20;
constexpr std::size_t kGroups = 50;
constexpr std::size_t kLeaves = 50;
constexpr std::size_t kValuesPerLeaf = 4;
constexpr std::size_t kValues = kTops * kGroups * kLeaves * kValuesPerLeaf;
constexpr std::size_t kChangesPerAddedKey = 10;
constexpr std::uint32_t kStringType = 1;
constexpr std::uint32_t kBinaryType = 3;
constexpr std::uint32_t kDwordType = 4;
constexpr std::uint32_t kExpandStringType = 2;

std::string dword(std::size_t seed) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>((seed * 2654435761u) >> (8 * i));
  return bytes;
}

std::string binary(std::size_t seed) {
  std::string bytes(16 + seed % 16, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

// The four values of a leaf; a changed value gets other data of the same kind.
void append_leaf_values(std::string& out, std::size_t serial, std::size_t change_every,
                        std::size_t& value_number) {
  for (std::size_t v = 0; v < kValuesPerLeaf; ++v, ++value_number) {
    const bool changed = change_every > 0 && value_number % change_every == change_every / 2;
    const std::size_t seed = serial * kValuesPerLeaf + v + (changed ? 7919 : 0);
    const std::string index = std::to_string(v);
    switch (v) {
      case 0:
        platform::registry::append_value_line(
            out, "Name" + index, kStringType,
            "C:\\WINDOWS\\SYSTEM\\file" + std::to_string(seed) + ".dll");
        break;
      case 1:
        platform::registry::append_value_line(out, "Flags" + index, kDwordType, dword(seed));
        break;
      case 2:
        platform::registry::append_value_line(out, "Data" + index, kBinaryType, binary(seed));
        break;
      default:
        platform::registry::append_value_line(
            out, "Path" + index, kExpandStringType,
            "%windir%\\x" + std::to_string(seed) + std::string(1, '\0'));
    }
  }
}

std::string export_text(std::size_t changed) {
  const std::size_t change_every = changed > 0 ? kValues / changed : 0;
  const std::size_t added_keys = changed / kChangesPerAddedKey;
  const std::size_t add_every = added_keys > 0 ? kTops * kGroups * kLeaves / added_keys : 0;
  std::string out(platform::registry::kRegedit4FirstLine);
  std::size_t serial = 0;
  std::size_t value_number = 0;
  for (std::size_t t = 0; t < kTops; ++t) {
    const std::string top = "HKEY_LOCAL_MACHINE\\Top" + std::to_string(t);
    platform::registry::append_key_lines(out, top);
    for (std::size_t g = 0; g < kGroups; ++g) {
      const std::string group = top + "\\Group" + std::to_string(g);
      platform::registry::append_key_lines(out, group);
      for (std::size_t l = 0; l < kLeaves; ++l, ++serial) {
        platform::registry::append_key_lines(out, group + "\\Leaf" + std::to_string(l));
        append_leaf_values(out, serial, change_every, value_number);
        if (add_every > 0 && serial % add_every == add_every / 2) {
          platform::registry::append_key_lines(out, group + "\\Added" + std::to_string(l));
          std::size_t unused = 0;
          append_leaf_values(out, serial + 1'000'000, 0, unused);
        }
      }
    }
  }
  out += platform::registry::kRegedit4LastLine;
  return out;
}

// The baseline and one export after an install of each size asked for, written once.
class ExportPairs {
 public:
  static ExportPairs& get() {
    static ExportPairs pairs;
    return pairs;
  }
  const bench::ScratchDrive& drive_for(std::size_t changed) {
    auto& drive = drives_[changed];
    if (!drive) {
      drive = std::make_unique<bench::ScratchDrive>();
      std::ofstream(drive->store() / "reg.txt", std::ios::binary) << export_text(0);
      std::ofstream(drive->store() / "reg.now", std::ios::binary) << export_text(changed);
    }
    return *drive;
  }

 private:
  std::map<std::size_t, std::unique_ptr<bench::ScratchDrive>> drives_;
};

template <typename Search>
void BM_CompareRegistry(benchmark::State& state) {
  const bench::ScratchDrive& drive = ExportPairs::get().drive_for(state.range(0));
  platform::TestDevice device;
  platform::Drive drive_c(drive.root());
  bench::NoCommands runner;
  platform::Services services(device, drive_c, runner);
  bench::reset_peak_memory();
  for (auto _ : state) {
    run::RunState run_state(services);
    services.open_input("c:\\windows\\ombrelix\\reg.now", kCurrentCopyNumber);
    services.open_input("c:\\windows\\ombrelix\\reg.txt", kBaselineNumber);
    Search search(services, "c:\\windows\\ombrelix\\reg.txt");
    console::ChangesFoundNotice notice(services, console::kRegistryNotice);
    if (state.range(1) != 0) {
      const platform::FilesKeptOpen logs_between_records(services);
      compare_registry(services, run_state.progress, notice, search);
    } else {
      compare_registry(services, run_state.progress, notice, search);
    }
    services.close(kCurrentCopyNumber);
    services.close(kBaselineNumber);
    state.PauseTiming();
    std::filesystem::remove(drive.store() / "reg_log.txt");
    std::filesystem::remove(drive.store() / "reg_log.tmp");
    state.ResumeTiming();
  }
  state.counters["export_MB"] =
      static_cast<double>(std::filesystem::file_size(drive.store() / "reg.txt")) / 1e6;
  state.counters["peak_rss_MB"] = bench::peak_memory_megabytes();
}
BENCHMARK_TEMPLATE(BM_CompareRegistry, StepwiseSearch)
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_TEMPLATE(BM_CompareRegistry, IndexedSearch)
    ->Args({0, 1})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({9600, 0})
    ->Args({9600, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrelix::detect
