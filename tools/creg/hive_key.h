#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/creg_layout.h"

namespace ombrelix::tools::creg {

// Value types as a Windows 9x registry stores them.
using platform::registry::creg::kTypeBinary;
using platform::registry::creg::kTypeDword;
using platform::registry::creg::kTypeExpandString;
using platform::registry::creg::kTypeMultiString;
using platform::registry::creg::kTypeNone;
using platform::registry::creg::kTypeString;

// One value: its name ("" is the key's default value), type and data bytes exactly as stored.
// Strings are stored without a terminating NUL, as Windows writes them.
struct HiveValue {
  std::string name;
  std::uint32_t type = kTypeString;
  std::string data;
};

// A key of a hive to be written, with its values and subkeys in stored order. The root of a
// hive is a key whose name is never written. Subkeys live in a list so that references
// returned by add_key and key stay valid while siblings are added.
class HiveKey {
 public:
  explicit HiveKey(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  const std::vector<HiveValue>& values() const { return values_; }
  const std::list<HiveKey>& subkeys() const { return subkeys_; }

  // Appends a subkey, even when one of the same name exists (tests need such hives).
  HiveKey& add_key(std::string name);
  // The subkey at a backslash-separated path below this key, created where missing; names
  // match without regard to ASCII case, as in the registry. An empty path is this key.
  HiveKey& key(std::string_view path);

  // Appends a value, even when one of the same name exists.
  HiveKey& add_value(std::string name, std::uint32_t type, std::string data);
  // Replace the value of that name (ASCII case ignored) or append it; they return *this.
  HiveKey& set_value(std::string_view name, std::uint32_t type, std::string data);
  HiveKey& set_string(std::string_view name, std::string text);
  HiveKey& set_dword(std::string_view name, std::uint32_t number);
  HiveKey& set_binary(std::string_view name, std::string bytes);

  // Number of keys in this subtree, this key included.
  std::size_t key_count() const;

 private:
  std::string name_;
  std::vector<HiveValue> values_;
  std::list<HiveKey> subkeys_;
};

// ASCII case-insensitive equality, the registry's rule for key and value names.
bool same_registry_name(std::string_view a, std::string_view b);

}  // namespace ombrelix::tools::creg
