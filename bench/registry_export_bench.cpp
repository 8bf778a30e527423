// The registry export of a well-used Windows 98 machine: 51,021 keys and 200,000 values,
// 255 keys per data block, as Windows writes them. Our reader against libcreg producing the
// same REGEDIT4 lines, so that the ratio can be read off. peak_rss_MB is the process's
// high-water mark over the benchmark alone (reset through /proc/self/clear_refs).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

#include "creg/hive_writer.h"
#include "creg/large_hive.h"
#include "platform/registry/registry_export.h"
#include "scratch_drive.h"
#ifdef OMBRELIX_HAVE_LIBCREG
#include "creg/libcreg_export.h"
#include "platform/registry/regedit4_format.h"
#endif

namespace ombrelix::platform::registry {
namespace {

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
 public:
  std::size_t count() const { return count_; }

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count_ += static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count_;
    return c;
  }

 private:
  std::size_t count_ = 0;
};

// The two hives, written once per run by a child process so that building them does not
// count towards the peak memory of the benchmarks.
class LargeHives {
 public:
  static const LargeHives& get() {
    static const LargeHives hives;
    return hives;
  }
  std::filesystem::path system;
  std::filesystem::path user;

 private:
  LargeHives() {
    system = folder_ / "SYSTEM.DAT";
    user = folder_ / "USER.DAT";
    const pid_t child = fork();
    if (child == 0) {
      tools::creg::write_hive(system, tools::creg::make_large_hive());
      tools::creg::HiveKey users;
      users.key(".DEFAULT\\Control Panel\\Desktop").set_string("Wallpaper", "(None)");
      tools::creg::write_hive(user, users);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  TempFolder folder_;
};

// Runs one export of the large hives per iteration into a byte counter, and reports the size of
// the text and the peak memory; both exporters are measured the same way.
template <typename Export>
void measure_export(benchmark::State& state, Export write_export) {
  const LargeHives& hives = LargeHives::get();
  bench::reset_peak_memory();
  std::size_t bytes = 0;
  for (auto _ : state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    write_export(hives, out);
    bytes = buffer.count();
  }
  state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["hive_MB"] = static_cast<double>(std::filesystem::file_size(hives.system)) / 1e6;
  state.counters["peak_rss_MB"] = bench::peak_memory_megabytes();
}

void BM_RegistryExport(benchmark::State& state) {
  measure_export(state, [](const LargeHives& hives, std::ostream& out) {
    export_registry(hives.system, hives.user, out);
  });
}
BENCHMARK(BM_RegistryExport)->Unit(benchmark::kMillisecond);

#ifdef OMBRELIX_HAVE_LIBCREG
void BM_RegistryExportWithLibcreg(benchmark::State& state) {
  measure_export(state, [](const LargeHives& hives, std::ostream& out) {
    std::string text(kRegedit4FirstLine);
    text += tools::creg::libcreg_export_lines(hives.system, "HKEY_LOCAL_MACHINE");
    text += tools::creg::libcreg_export_lines(hives.user, "HKEY_USERS");
    text += kRegedit4LastLine;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
}
BENCHMARK(BM_RegistryExportWithLibcreg)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// Building the same hive for a fixture: tree and file bytes.
void BM_BuildLargeHive(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tools::creg::build_hive(tools::creg::make_large_hive()));
  }
}
BENCHMARK(BM_BuildLargeHive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrelix::platform::registry
