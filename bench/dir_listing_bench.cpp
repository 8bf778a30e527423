// The entries of one dir listing read from a plain host folder of the size of a well-used
// C:\WINDOWS\SYSTEM: a status and a look for DOS attributes for every file.

#include <benchmark/benchmark.h>
#include <sys/xattr.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/command/folder_reader.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::command {
namespace {

// `count` files with 8.3 names; every hundredth is marked hidden as Wine marks it, where the
// host keeps extended attributes.
void fill_folder(const std::filesystem::path& folder, int count) {
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.DLL", i);
    const std::filesystem::path file = folder / name;
    std::ofstream(file) << name;
    if (i % 100 == 0)
      ::setxattr(file.c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  }
}

void BM_ReadListingEntries(benchmark::State& state) {
  const TempFolder drive;
  const std::filesystem::path folder = drive.path() / "WINDOWS" / "SYSTEM";
  std::filesystem::create_directories(folder);
  fill_folder(folder, static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(read_listing_entries(folder, false));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadListingEntries)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrelix::platform::command
