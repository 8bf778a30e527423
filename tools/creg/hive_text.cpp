/*
 * Turns registry text into a tree of HiveKey objects. The text is cut into numbered lines first,
 * then the loop in parse_hive_text walks them with one index and a pointer to the key opened by
 * the latest bracketed header, to which value lines are appended. read_data shares that index and
 * moves it past the continuation lines of a hex list, so the loop resumes after them. The helpers
 * report malformed input through fail, which throws and so abandons the half-built tree.
 */
#include "creg/hive_text.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace ombrelix::tools::creg {
namespace {

constexpr std::string_view kRootNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// The text is a view into the caller's input, so a Line must not outlive it. Numbers start at 1.
struct Line {
  std::size_t number;
  std::string_view text;
};

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t number = 1;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back({number++, line});
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

[[noreturn]] void fail(const Line& line, const std::string& what) {
  throw std::invalid_argument("line " + std::to_string(line.number) + ": " + what);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

// The root name must end the path or be followed by a backslash: "HKEY_USERS\Soft" becomes "Soft",
// while "HKEY_USERSX" is kept whole as an ordinary key name.
std::string_view key_path_below_root(std::string_view path) {
  for (std::string_view root : kRootNames) {
    if (path.size() >= root.size() && same_registry_name(path.substr(0, root.size()), root) &&
        (path.size() == root.size() || path[root.size()] == '\\')) {
      return path.size() == root.size() ? std::string_view{} : path.substr(root.size() + 1);
    }
  }
  return path;
}

// A quoted text starting at rest[0] == '"'; rest is left just after the closing quote.
std::string read_quoted(const Line& line, std::string_view& rest) {
  std::string out;
  std::size_t i = 1;
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    // A backslash makes the next character literal, whatever it is, so \" does not end the text
    // and \n is read as a plain n.
    if (rest[i] == '\\' && i + 1 < rest.size()) {
      ++i;
    }
    out.push_back(rest[i]);
  }
  if (i >= rest.size()) {
    fail(line, "missing closing quote");
  }
  rest.remove_prefix(i + 1);
  return out;
}

std::uint32_t read_hex_number(const Line& line, std::string_view digits) {
  std::uint32_t number = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
  // from_chars stops quietly at the first character that is no hex digit, so "12g" is caught only
  // by comparing the end pointer. Numbers above 32 bits come back as an error.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
    fail(line, "bad hex number \"" + std::string(digits) + "\"");
  }
  return number;
}

// Stops once only blanks are left, so the comma that ends a continued line is harmless: "01,02,"
// gives two bytes. An empty place in the middle, as in "01,,02", fails as a bad number.
void append_hex_bytes(const Line& line, std::string_view list, std::string& out) {
  while (!(list = trim(list)).empty()) {
    const std::size_t comma = list.find(',');
    const std::uint32_t byte = read_hex_number(line, trim(list.substr(0, comma)));
    if (byte > 0xFF) {
      fail(line, "byte out of range");
    }
    out.push_back(static_cast<char>(byte));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
}

// Reads the data after "=", taking continuation lines of hex lists from lines[next...].
HiveValue read_data(const std::vector<Line>& lines, std::size_t& next, std::string_view data,
                    std::string name) {
  // The caller has already stepped past this line, hence the minus one.
  const Line& line = lines[next - 1];
  HiveValue value{std::move(name), kTypeString, {}};
  if (data.starts_with('"')) {
    value.data = read_quoted(line, data);
    if (!trim(data).empty()) {
      fail(line, "text after the closing quote");
    }
    return value;
  }
  if (data.starts_with("dword:")) {
    const std::uint32_t number = read_hex_number(line, trim(data.substr(6)));
    value.type = kTypeDword;
    // Stored least significant byte first: dword:0000000a becomes 0A 00 00 00.
    for (int i = 0; i < 4; ++i) {
      value.data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
    }
    return value;
  }
  if (data.starts_with("hex:")) {
    value.type = kTypeBinary;
    data.remove_prefix(4);
  } else if (data.starts_with("hex(")) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos) {
      fail(line, "expected hex(N):");
    }
    // For "hex(2):25,00" close is 5, so one digit is read from position 4 and seven characters are
    // dropped before the list.
    value.type = read_hex_number(line, data.substr(4, close - 4));
    data.remove_prefix(close + 2);
  } else {
    fail(line, "expected \"text\", dword:, hex: or hex(N):");
  }
  // Each pass stores the part before the backslash and checks that another line exists before the
  // loop step reads it. Afterwards lines[next - 1] is the line holding the last piece.
  for (data = trim(data); data.ends_with('\\'); data = trim(lines[next++].text)) {
    append_hex_bytes(line, data.substr(0, data.size() - 1), value.data);
    if (next >= lines.size()) {
      fail(line, "hex list continues past the end");
    }
  }
  append_hex_bytes(lines[next - 1], data, value.data);
  return value;
}

}  // namespace

HiveKey parse_hive_text(std::string_view text) {
  HiveKey root;
  // Values given before any header land in the root.
  HiveKey* current = &root;
  const std::vector<Line> lines = split_lines(text);
  for (std::size_t next = 0; next < lines.size();) {
    const Line& line = lines[next++];
    std::string_view rest = trim(line.text);
    if (rest.empty() || rest.starts_with(';') || rest == "REGEDIT4") {
      continue;
    }
    if (rest.starts_with('[')) {
      if (!rest.ends_with(']')) {
        fail(line, "missing ]");
      }
      current = &root.key(key_path_below_root(rest.substr(1, rest.size() - 2)));
      continue;
    }
    std::string name;
    // The name stays empty here, which marks the key's default value.
    if (rest.starts_with('@')) {
      rest.remove_prefix(1);
    } else if (rest.starts_with('"')) {
      name = read_quoted(line, rest);
    } else {
      fail(line, "expected [key], \"name\"= or @=");
    }
    if (!rest.starts_with('=')) {
      fail(line, "expected = after the value name");
    }
    HiveValue value = read_data(lines, next, rest.substr(1), std::move(name));
    current->add_value(std::move(value.name), value.type, std::move(value.data));
  }
  return root;
}

}  // namespace ombrelix::tools::creg
