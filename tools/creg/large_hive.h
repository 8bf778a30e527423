#pragma once

#include <cstddef>

#include "creg/hive_key.h"

namespace ombrelix::tools::creg {

// A big, regular hive for oracle tests and benchmarks: `top` keys under the root, each with
// `middle` subkeys, each with `leaves` subkeys; every leaf holds `values_per_leaf` values
// cycling through a string, a DWORD, a binary long enough to wrap and an expandable string.
// The defaults give 51,021 keys and 200,000 values (255 keys per block when written with the
// default layout), the size of a well-used Windows 98 SYSTEM.DAT.
struct LargeHiveShape {
  std::size_t top = 20;
  std::size_t middle = 50;
  std::size_t leaves = 50;
  std::size_t values_per_leaf = 4;
  // The binary values hold binary_bytes plus up to binary_spread - 1 more bytes.
  std::size_t binary_bytes = 40;
  std::size_t binary_spread = 24;
};

HiveKey make_large_hive(const LargeHiveShape& shape = {});
// The same keys added below `root`, beside what it holds already.
void add_large_hive(HiveKey& root, const LargeHiveShape& shape = {});

}  // namespace ombrelix::tools::creg
