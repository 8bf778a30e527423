/*
 * Reads the text of a registry export into keys and values that compare equal whatever the
 * export's encoding. Both readers widen their bytes to UTF-16 units, split them into lines and
 * hand these to one parser, along with the conversion that takes text back to 8 bits. The parser
 * joins continued hex lines before it puts a datum into its comparison form. A byte list without
 * hex digits makes std::stoul throw, which ends the whole reading.
 */
#include "wine/regedit_text.h"

#include <cstdio>
#include <functional>
#include <string_view>

#include "platform/cp1252.h"

namespace ombrelix::testing {
namespace {

using ToAnsi = std::function<std::string(std::u16string_view)>;

// Text that ends in CR LF gives an empty last line, and empty text gives one empty line; a lone LF
// stays inside its line.
std::vector<std::u16string> lines_of(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The text of a quoted name or datum from its opening quote on; `at` ends after the closing
// quote. \\ and \" stand for themselves, and \n, \r and \0 (which only Wine writes) for their
// control characters.
std::u16string unquote(std::u16string_view line, std::size_t& at) {
  std::u16string text;
  for (++at; at < line.size() && line[at] != u'"'; ++at) {
    if (line[at] == u'\\' && at + 1 < line.size()) {
      // Stepping over the escaped character here keeps the loop test from taking \" for the
      // closing quote. A backslash at the very end of the line stands for itself.
      const char16_t next = line[++at];
      text.push_back(next == u'n' ? u'\n' : next == u'r' ? u'\r' : next == u'0' ? u'\0' : next);
    } else {
      text.push_back(line[at]);
    }
  }
  ++at;
  return text;
}

std::string up_to_nul(std::string text) {
  return text.substr(0, text.find('\0'));
}

std::string hex_text(std::string_view bytes) {
  std::string text;
  char digits[4];
  for (char byte : bytes) {
    // Without the cast a byte such as 0xE9 would be sign-extended where char is signed, and print
    // as ffffffe9.
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

std::string data_form(std::u16string_view data, bool utf16_strings, const ToAnsi& to_ansi) {
  if (data.starts_with(u"\"")) {
    std::size_t at = 0;
    return "string:" + up_to_nul(to_ansi(unquote(data, at)));
  }
  if (data.starts_with(u"dword:"))
    return "dword:" + to_ansi(data.substr(6));
  unsigned type = 3;
  std::size_t colon = data.find(u':');
  if (data.starts_with(u"hex(")) {
    type = static_cast<unsigned>(
        std::stoul(to_ansi(data.substr(4, data.find(u')') - 4)), nullptr, 16));
  } else if (!data.starts_with(u"hex:")) {
    return "unknown:" + to_ansi(data);
  }
  std::string bytes;
  const std::string list = to_ansi(data.substr(colon + 1));
  // A byte takes two digits and a comma, so 01,02 is read at 0 and 3.
  for (std::size_t at = 0; at < list.size(); at += 3)
    bytes.push_back(static_cast<char>(std::stoul(list.substr(at, 2), nullptr, 16)));
  if (utf16_strings && (type == 1 || type == 2 || type == 7)) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    // A last byte without a partner is in no unit; it is put back after the conversion, so that it
    // still counts in the comparison.
    const bool odd = bytes.size() % 2 != 0;
    const char last = odd ? bytes.back() : '\0';
    bytes = platform::cp1252_from_utf16(units);
    if (odd)
      bytes.push_back(last);
  }
  if (type == 1)
    return "string:" + up_to_nul(bytes);
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
  return prefix + hex_text(bytes);
}

ReadBackExport read_lines(const std::vector<std::u16string>& lines, bool utf16_strings,
                          const ToAnsi& to_ansi) {
  ReadBackExport keys;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::u16string line = lines[i];
    if (line.starts_with(u"[") && line.ends_with(u"]")) {
      keys.push_back({to_ansi(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    if (keys.empty() || !(line.starts_with(u"\"") || line.starts_with(u"@=")))
      continue;
    ReadBackValue value;
    std::size_t at = 0;
    if (line[0] == u'@')
      at = 1;
    else
      value.name = to_ansi(unquote(line, at));
    // `at` is on the equals sign: 1 for @, and 7 for "Count"=dword:00000003, whose data starts at
    // 8.
    std::u16string data = line.substr(at + 1);
    while (data.starts_with(u"hex") && data.ends_with(u"\\") && i + 1 < lines.size()) {
      data.pop_back();
      std::u16string_view next = lines[++i];
      next.remove_prefix(std::min(next.find_first_not_of(u' '), next.size()));
      data += next;
    }
    value.data = data_form(data, utf16_strings, to_ansi);
    keys.back().values.push_back(std::move(value));
  }
  return keys;
}

}  // namespace

ReadBackExport read_regedit4(const std::string& bytes) {
  std::u16string text;
  // One unit per byte, which the lambda below narrows back, so Windows-1252 bytes come through
  // unchanged.
  for (char byte : bytes)
    text.push_back(static_cast<unsigned char>(byte));
  return read_lines(lines_of(text), false, [](std::u16string_view units) {
    std::string narrow;
    for (char16_t unit : units)
      narrow.push_back(static_cast<char>(unit));
    return narrow;
  });
}

ReadBackExport read_regedit5(const std::string& bytes) {
  std::u16string text;
  // Low byte first; an odd byte at the end is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8));
  if (text.starts_with(u"\ufeff"))
    text.erase(0, 1);
  return read_lines(lines_of(text), true,
                    [](std::u16string_view units) { return platform::cp1252_from_utf16(units); });
}

}  // namespace ombrelix::testing
