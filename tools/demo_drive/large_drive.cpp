#include "demo_drive/large_drive.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "creg/large_hive.h"

namespace ombrelix::tools::demo_drive {
namespace {

namespace fs = std::filesystem;

// Fillers with even numbers have an extension whose size the listing comparison watches,
// those with odd numbers one it does not.
constexpr std::array<std::string_view, 6> kWatchedExtensions = {"DLL", "EXE", "DRV",
                                                                "SYS", "DLL", "COM"};
constexpr std::array<std::string_view, 6> kOtherExtensions = {"TXT", "HLP", "INF",
                                                              "FON", "VXD", "CPL"};
constexpr std::size_t kSmallestFile = 1024;
constexpr std::size_t kSizeSpread = 400'000;
constexpr std::size_t kGrowth = 4096;
constexpr std::size_t kLargeBinaryBytes = 4;
constexpr std::size_t kLargeBinarySpread = 12;
constexpr const char* kSuiteKey = "SOFTWARE\\Ombrelix Demo\\Large Suite";

std::string filler_name(char prefix, std::size_t n) {
  char name[16];
  const auto& extensions = n % 2 == 0 ? kWatchedExtensions : kOtherExtensions;
  std::snprintf(name, sizeof name, "%c%07zu.%s", prefix, n,
                std::string(extensions[n / 2 % extensions.size()]).c_str());
  return name;
}

std::size_t filler_size(std::size_t n) {
  return kSmallestFile + (n * 7919) % kSizeSpread;
}

// An empty file stretched to its size: the listing sees the size, the disk holds a hole.
void write_sized_file(const fs::path& path, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc);
  std::error_code error;
  fs::resize_file(path, size, error);
  if (error)
    throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
}

std::size_t files_in(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count;
}

void fill_up(const fs::path& folder, char prefix, std::size_t total) {
  for (std::size_t n = files_in(folder); n < total; ++n)
    write_sized_file(folder / filler_name(prefix, n), filler_size(n));
}

// Every fifth leaf of the first 48,000 gets a new first value: 9,600 changed values spread
// over the whole export, as an update of many components would leave them.
void change_values(creg::HiveKey& root, const creg::LargeHiveShape& shape) {
  const std::size_t leaves_per_top = shape.middle * shape.leaves;
  std::size_t changed = 0;
  for (std::size_t serial = 0; changed < kLargeChangedValues; serial += 5, ++changed) {
    const std::string path = "Top" + std::to_string(serial / leaves_per_top) + "\\Group" +
                             std::to_string(serial % leaves_per_top / shape.leaves) + "\\Leaf" +
                             std::to_string(serial % shape.leaves);
    root.key(path).set_string("Name0",
                              "C:\\WINDOWS\\SYSTEM\\updated" + std::to_string(serial) + ".dll");
  }
}

void add_keys(creg::HiveKey& root) {
  creg::HiveKey& suite = root.key(kSuiteKey);
  for (std::size_t n = 0; n < kLargeAddedKeys; ++n) {
    suite.add_key("Component" + std::to_string(n))
        .set_string("InstallPath", "C:\\Program Files\\Large Suite\\part" + std::to_string(n));
  }
}

}  // namespace

void add_large_registry(creg::HiveKey& root, bool installed) {
  // Shorter binary values than the oracle's hive, each on one line, as in a real
  // SYSTEM.DAT: the export comes to about 10.8 MB.
  creg::LargeHiveShape shape;
  shape.binary_bytes = kLargeBinaryBytes;
  shape.binary_spread = kLargeBinarySpread;
  creg::add_large_hive(root, shape);
  if (installed) {
    change_values(root, shape);
    // The suite's own key makes one more; the 1,000 below it are the added components.
    add_keys(root);
  }
}

void write_large_files(const fs::path& windows, const fs::path& system) {
  fill_up(windows, 'W', kLargeWindowsFiles);
  fill_up(system, 'S', kLargeSystemFiles);
}

void install_large_files(const fs::path& windows, const fs::path& system) {
  for (std::size_t n = 0; n < kLargeAddedWindowsFiles; ++n)
    write_sized_file(windows / filler_name('N', n), filler_size(n + 1));
  for (std::size_t n = 0; n < kLargeAddedSystemFiles; ++n)
    write_sized_file(system / filler_name('N', n), filler_size(n + 2));
  // The last fillers with watched extensions grow: size variations.
  std::size_t n = kLargeSystemFiles - 2;
  for (std::size_t grown = 0; grown < kLargeGrownSystemFiles; ++grown, n -= 2)
    write_sized_file(system / filler_name('S', n), filler_size(n) + kGrowth);
}

}  // namespace ombrelix::tools::demo_drive
