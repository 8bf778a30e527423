/*
 * Builds a registry key tree in memory, each key owning its subkeys and values. The add methods
 * append without looking for an equal name, while key() and the set methods search first, ignoring
 * case, and add only what is missing.
 */
#include "creg/hive_key.h"

#include <algorithm>

#include "platform/ascii.h"

namespace ombrelix::tools::creg {
namespace {

using platform::ascii_upper;

// Lowest byte first, whatever the host's byte order: 258 becomes 02 01 00 00.
std::string dword_bytes(std::uint32_t number) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  }
  return bytes;
}

}  // namespace

bool same_registry_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_upper(x) == ascii_upper(y);
         });
}

HiveKey& HiveKey::add_key(std::string name) {
  return subkeys_.emplace_back(std::move(name));
}

HiveKey& HiveKey::key(std::string_view path) {
  HiveKey* current = this;
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    auto found = std::find_if(current->subkeys_.begin(), current->subkeys_.end(),
                              [&](const HiveKey& k) { return same_registry_name(k.name_, part); });
    // Missing keys are created along the way: key("A\\B") on a key that has only A finds A and
    // adds B to it. An empty path gives this key.
    current = found != current->subkeys_.end() ? &*found : &current->add_key(std::string(part));
  }
  return *current;
}

HiveKey& HiveKey::add_value(std::string name, std::uint32_t type, std::string data) {
  values_.push_back({std::move(name), type, std::move(data)});
  return *this;
}

HiveKey& HiveKey::set_value(std::string_view name, std::uint32_t type, std::string data) {
  auto found = std::find_if(values_.begin(), values_.end(),
                            [&](const HiveValue& v) { return same_registry_name(v.name, name); });
  if (found == values_.end()) {
    return add_value(std::string(name), type, std::move(data));
  }
  // The value keeps its place and the spelling of its name; only type and data change.
  found->type = type;
  found->data = std::move(data);
  return *this;
}

HiveKey& HiveKey::set_string(std::string_view name, std::string text) {
  return set_value(name, kTypeString, std::move(text));
}

HiveKey& HiveKey::set_dword(std::string_view name, std::uint32_t number) {
  return set_value(name, kTypeDword, dword_bytes(number));
}

HiveKey& HiveKey::set_binary(std::string_view name, std::string bytes) {
  return set_value(name, kTypeBinary, std::move(bytes));
}

// Counts this key too, so one with two childless subkeys gives 3. The pending list replaces
// recursion, and its order does not affect the count.
std::size_t HiveKey::key_count() const {
  std::size_t count = 0;
  std::vector<const HiveKey*> pending{this};
  while (!pending.empty()) {
    const HiveKey* current = pending.back();
    pending.pop_back();
    ++count;
    for (const HiveKey& sub : current->subkeys_) {
      pending.push_back(&sub);
    }
  }
  return count;
}

}  // namespace ombrelix::tools::creg
