/*
 * Collects chosen values of one key in a single pass over a registry file. The reader calls the
 * visitor for each key and value in file order; the visitor notes whether the current key is the
 * wanted one and copies matching values into slots laid out like the request.
 */
#include "platform/registry/wine_value_lookup.h"

#include "platform/ascii.h"
#include "platform/registry/registry_export.h"

namespace ombrelix::platform::registry {
namespace {

class Lookup : public WineRegistryVisitor {
 public:
  Lookup(std::u16string_view key_path, std::initializer_list<std::u16string_view> names)
      : key_path_(key_path), names_(names), found_(names.size()) {}

  void root(std::u16string_view) override {}
  void key(std::u16string_view path) override {
    in_key_ = same_ignoring_ascii_case(path, key_path_);
  }
  void value(const WineValue& value) override {
    if (!in_key_)
      return;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      // Without a break here, a name asked for twice fills both slots, and a value met twice
      // leaves the last one.
      if (same_ignoring_ascii_case(value.name, names_.begin()[i]))
        found_[i] = value;
    }
  }

  std::vector<std::optional<WineValue>> found() && { return std::move(found_); }

 private:
  std::u16string_view key_path_;
  std::initializer_list<std::u16string_view> names_;
  std::vector<std::optional<WineValue>> found_;
  bool in_key_ = false;
};

}  // namespace

std::vector<std::optional<WineValue>> find_wine_values(
    const std::filesystem::path& file, std::u16string_view key_path,
    std::initializer_list<std::u16string_view> names) {
  Lookup lookup(key_path, names);
  try {
    read_wine_registry_file(file, file.filename().string(), lookup);
  } catch (const HiveError&) {
    // Some slots may be filled before the reader throws, so a fresh vector of nullopt is returned
    // instead.
    return std::vector<std::optional<WineValue>>(names.size());
  }
  return std::move(lookup).found();
}

}  // namespace ombrelix::platform::registry
