/*
 * Finds a key's position in the tree a hive was built from and overwrites bytes of the built hive
 * in place. Link changes go through set_key_link to put_u32_at, and both put functions check the
 * range before they touch a byte, so a refused write leaves the hive as it was.
 */
#include "creg/hive_damage.h"

#include <stdexcept>
#include <vector>

#include "creg/hive_writer.h"
#include "platform/registry/creg_layout.h"

namespace ombrelix::tools::creg {
namespace {

using platform::registry::creg::kKeyAreaStart;

// A write may end exactly at the hive's end: in 100 bytes, four fit at offset 96 but not at 97.
void check_inside(const std::string& hive, std::size_t offset, std::size_t width) {
  if (offset + width > hive.size()) {
    throw std::out_of_range("damage beyond the end of the hive");
  }
}

}  // namespace

std::size_t key_position(const HiveKey& root, std::string_view path) {
  // Depth-first positions: walk the tree in the writer's order, counting keys.
  std::size_t position = 0;
  const HiveKey* target = &root;
  std::vector<const HiveKey*> pending{&root};
  std::string_view rest = path;
  // An empty path leaves the root as target, and among subkeys of the same name the first is
  // taken.
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\\');
    const std::string_view part = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    const HiveKey* found = nullptr;
    for (const HiveKey& sub : target->subkeys()) {
      if (same_registry_name(sub.name(), part)) {
        found = &sub;
        break;
      }
    }
    if (found == nullptr) {
      throw std::invalid_argument("no key " + std::string(path));
    }
    target = found;
  }
  while (pending.back() != target) {
    const HiveKey* current = pending.back();
    pending.pop_back();
    ++position;
    const auto& subkeys = current->subkeys();
    // Pushed in reverse so that the first subkey is on top and its whole subtree is counted before
    // the next one. With A holding A1, and B after A, the positions are root 0, A 1, A1 2, B 3.
    for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
      pending.push_back(&*it);
    }
  }
  return position;
}

void put_u32_at(std::string& hive, std::size_t offset, std::uint32_t value) {
  check_inside(hive, offset, 4);
  for (int i = 0; i < 4; ++i) {
    hive[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void put_u16_at(std::string& hive, std::size_t offset, std::uint16_t value) {
  check_inside(hive, offset, 2);
  hive[offset] = static_cast<char>(value & 0xFF);
  hive[offset + 1] = static_cast<char>(value >> 8);
}

void set_key_link(std::string& hive, std::size_t key, KeyLink link, std::uint32_t raw) {
  put_u32_at(hive, key_record_offset(key) + static_cast<std::size_t>(link), raw);
}

void link_key(std::string& hive, std::size_t from, KeyLink link, std::size_t to) {
  set_key_link(hive, from, link, static_cast<std::uint32_t>(key_record_offset(to) - kKeyAreaStart));
}

// A size past the end gives the whole hive.
std::string truncated(std::string_view hive, std::size_t size) {
  return std::string(hive.substr(0, size));
}

}  // namespace ombrelix::tools::creg
