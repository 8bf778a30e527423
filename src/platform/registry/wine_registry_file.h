#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ombrelix::platform::registry {

// One value of a Wine registry file. Names and texts are UTF-16, as Wine keeps them.
struct WineValue {
  std::u16string name;  // empty for the default value (@=)
  std::uint32_t type = 0;
  // Values written as quoted text ("...", str(N):"...") keep it in `text`, without the NUL
  // that ends it in the registry; dword: and hex forms keep their bytes in `bytes`.
  bool is_text = false;
  std::u16string text;
  std::string bytes;
};

// The UTF-16LE code units of bytes, as a string value Wine wrote in a hex form holds them;
// an odd last byte is left out.
std::u16string utf16_of_bytes(std::string_view bytes);

// What the reader hands on, in the order the file holds it.
class WineRegistryVisitor {
 public:
  virtual ~WineRegistryVisitor() = default;
  // The registry path the file's keys are relative to ("REGISTRY\Machine"), from its
  // ";; All keys relative to" line; called once, before the first key.
  virtual void root(std::u16string_view path) = 0;
  // A key, by its path below the root, components separated by "\".
  virtual void key(std::u16string_view path) = 0;
  // A value of the key last handed on.
  virtual void value(const WineValue& value) = 0;
};

// Reads a registry file as Wine writes it ("WINE REGISTRY Version 2": system.reg,
// user.reg, userdef.reg) in one pass, linear in its size. Wine's string escapes (\\, \",
// \n and the other C escapes, octal \0, \xNNNN code units) and UTF-8 are decoded; hex lists
// may continue over lines ending in "\". Throws HiveError naming the file as `shown_as`
// and the line when the file cannot be read or is damaged; the visitor may have been
// handed part of it by then.
void read_wine_registry(std::string_view contents, const std::string& shown_as,
                        WineRegistryVisitor& visitor);
void read_wine_registry_file(const std::filesystem::path& file, const std::string& shown_as,
                             WineRegistryVisitor& visitor);

}  // namespace ombrelix::platform::registry
