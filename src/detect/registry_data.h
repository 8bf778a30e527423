#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::detect {

// A value's data as the export writes it after "=": a quoted string, dword:, hex: or
// hex(N):, decoded into its type and bytes.
struct RegistryData {
  std::uint32_t type = 0;  // 1 string, 3 binary, 4 DWORD, any other number from hex(N):
  std::string bytes;       // a quoted string's text without its quotes and escapes
  bool quoted = false;
};

inline constexpr std::uint32_t kRegistryString = 1;
inline constexpr std::uint32_t kRegistryExpandString = 2;
inline constexpr std::uint32_t kRegistryBinary = 3;
inline constexpr std::uint32_t kRegistryDword = 4;
inline constexpr std::uint32_t kRegistryMultiString = 7;

// nullopt for data in no form the export writes.
std::optional<RegistryData> registry_data(std::string_view text);

}  // namespace ombrelix::detect
