/*
 * Decodes the data of one registry value: registry_data picks a decoder by the text's prefix and
 * hands it what follows, except that a quoted string goes over whole. The decoders share
 * hex_number and hex_bytes, and malformed digits or a missing delimiter make the whole result
 * nullopt, never a part of the bytes.
 */
#include "detect/registry_data.h"

#include "detect/registry_changes.h"
#include "platform/ascii.h"

namespace ombrelix::detect {
namespace {

constexpr std::string_view kDword = "dword:";
constexpr std::string_view kBinary = "hex:";
constexpr std::string_view kTyped = "hex(";

std::optional<std::uint32_t> hex_number(std::string_view digits) {
  // Eight digits fill 32 bits, so the shift below cannot push a digit out.
  if (digits.empty() || digits.size() > 8)
    return std::nullopt;
  std::uint32_t number = 0;
  for (const char c : digits) {
    const std::optional<unsigned> digit = platform::hex_digit(c);
    if (!digit)
      return std::nullopt;
    number = number << 4 | *digit;
  }
  return number;
}

// "01,ab,ff": two digits a byte, commas between; blanks of wrapped lines allowed.
std::optional<std::string> hex_bytes(std::string_view list) {
  std::string bytes;
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < list.size() && list[at] == ' ')
      ++at;
  };
  skip_blanks();
  while (at < list.size()) {
    // A last digit without its partner refuses the list.
    if (at + 1 >= list.size())
      return std::nullopt;
    const auto high = platform::hex_digit(list[at]);
    const auto low = platform::hex_digit(list[at + 1]);
    if (!high || !low)
      return std::nullopt;
    bytes.push_back(static_cast<char>(*high << 4 | *low));
    at += 2;
    skip_blanks();
    // After a byte comes the end or a comma. A comma may also be the last thing in the list: "01,"
    // gives one byte.
    if (at == list.size())
      break;
    if (list[at] != ',')
      return std::nullopt;
    ++at;
    skip_blanks();
  }
  // An empty list arrives here with no bytes, so "hex:" with nothing after it is a value of length
  // zero, not a failure.
  return bytes;
}

std::optional<RegistryData> quoted_string(std::string_view text) {
  // The size test keeps a lone quote from serving as both the opening and the closing one.
  if (text.size() < 2 || !text.ends_with('"'))
    return std::nullopt;
  return RegistryData{kRegistryString, unescaped_export_text(text.substr(1, text.size() - 2)),
                      true};
}

std::optional<RegistryData> dword(std::string_view digits) {
  const std::optional<std::uint32_t> number = hex_number(digits);
  if (!number)
    return std::nullopt;
  std::string bytes;
  // The lowest byte goes first: dword:00000102 gives the bytes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<char>(*number >> shift & 0xFF));
  return RegistryData{kRegistryDword, bytes, false};
}

std::optional<RegistryData> typed_hex(std::string_view text) {
  const std::size_t close = text.find("):");
  if (close == std::string_view::npos)
    return std::nullopt;
  // The type is read as hex: "10):" means 16. The list starts two characters past close, behind
  // both the bracket and the colon.
  const std::optional<std::uint32_t> type = hex_number(text.substr(0, close));
  std::optional<std::string> bytes = hex_bytes(text.substr(close + 2));
  if (!type || !bytes)
    return std::nullopt;
  return RegistryData{*type, std::move(*bytes), false};
}

}  // namespace

std::optional<RegistryData> registry_data(std::string_view text) {
  if (text.starts_with('"'))
    return quoted_string(text);
  if (text.starts_with(kDword))
    return dword(text.substr(kDword.size()));
  if (text.starts_with(kBinary)) {
    std::optional<std::string> bytes = hex_bytes(text.substr(kBinary.size()));
    if (!bytes)
      return std::nullopt;
    return RegistryData{kRegistryBinary, std::move(*bytes), false};
  }
  if (text.starts_with(kTyped))
    return typed_hex(text.substr(kTyped.size()));
  return std::nullopt;
}

}  // namespace ombrelix::detect
