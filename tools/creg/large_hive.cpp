/*
 * Fills a key tree with generated keys and values. A serial number runs on across all leaves and
 * seeds their data, so equal shapes give identical content while leaves differ from one another.
 */
#include "creg/large_hive.h"

#include <string>

namespace ombrelix::tools::creg {
namespace {

std::string numbered(const char* stem, std::size_t n) {
  return stem + std::to_string(n);
}

void fill_leaf(HiveKey& leaf, std::size_t serial, const LargeHiveShape& shape) {
  const std::size_t count = shape.values_per_leaf;
  for (std::size_t v = 0; v < count; ++v) {
    // Distinct for each value in one run: with 4 values per leaf, leaf 2 uses seeds 8 to 11.
    const std::size_t seed = serial * count + v;
    switch (v % 4) {
      case 0:
        leaf.add_value(numbered("Name", v), kTypeString,
                       "C:\\WINDOWS\\SYSTEM\\file" + std::to_string(seed) + ".dll");
        break;
      case 1: {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
          bytes[i] = static_cast<char>((seed * 2654435761u) >> (8 * i));
        }
        leaf.add_value(numbered("Flags", v), kTypeDword, bytes);
        break;
      }
      case 2: {
        // binary_spread must not be 0, as it is a divisor. The defaults give lengths from 40 to 63
        // bytes.
        std::string bytes(shape.binary_bytes + seed % shape.binary_spread, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          bytes[i] = static_cast<char>(seed + i * 7);
        }
        leaf.add_value(numbered("Data", v), kTypeBinary, bytes);
        break;
      }
      default:
        // The NUL is added as a one-character string because one inside a literal would end the
        // text there.
        leaf.add_value(numbered("Path", v), kTypeExpandString,
                       std::string("%windir%\\x") + std::to_string(seed) + std::string(1, '\0'));
        break;
    }
  }
}

}  // namespace

HiveKey make_large_hive(const LargeHiveShape& shape) {
  HiveKey root;
  add_large_hive(root, shape);
  return root;
}

// Serials restart at 0 on each call, and add_key never merges, so a second call on the same root
// adds a second set of equally named keys.
void add_large_hive(HiveKey& root, const LargeHiveShape& shape) {
  std::size_t serial = 0;
  for (std::size_t t = 0; t < shape.top; ++t) {
    HiveKey& top = root.add_key(numbered("Top", t));
    for (std::size_t m = 0; m < shape.middle; ++m) {
      HiveKey& middle = top.add_key(numbered("Group", m));
      for (std::size_t l = 0; l < shape.leaves; ++l) {
        fill_leaf(middle.add_key(numbered("Leaf", l)), serial++, shape);
      }
    }
  }
}

}  // namespace ombrelix::tools::creg
