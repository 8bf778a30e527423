/*
 * Turns two readings of one hive into lists of strings that can be compared with ==. One overload
 * cuts up text the Perl script printed, as run_regexport returns it; the other walks the hive
 * image and spells each key and value as the script would. The small helpers serve the second path
 * and must match the script's spelling byte for byte, while the renaming of the root serves the
 * first.
 */
#include "platform/registry/parse_win32registry_view.h"

#include <stdio.h>

#include <cstdio>

#include "platform/registry/hive_walk.h"

namespace ombrelix::platform::registry {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      // A byte from 0x80 up is its own code point in Latin-1 and needs two UTF-8 bytes: 0xE9
      // becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

std::string hex_list(std::string_view bytes) {
  std::string out;
  char text[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(text, sizeof text, i == 0 ? "%02x" : ",%02x",
                  static_cast<unsigned char>(bytes[i]));
    out += text;
  }
  return out;
}

std::string utf16_of_latin1(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

std::string data_form(const StoredValue& value) {
  char text[32];
  switch (value.type) {
    case 1: {
      std::string_view data = value.data;
      // One final NUL is dropped at most; a NUL further in stays in the text, so "ab\0cd" keeps
      // all five bytes.
      if (data.ends_with('\0')) {
        data.remove_suffix(1);
      }
      return "\"" + latin1_to_utf8(data) + "\"";
    }
    case 3:
      return "hex:" + hex_list(value.data);
    case 4:
      if (value.data.size() != 4) {
        return "dword:";
      }
      // The number is stored low byte first, so the bytes go out from last to first: 04 01 00 00
      // gives dword:00000104.
      std::snprintf(
          text, sizeof text, "dword:%02x%02x%02x%02x", static_cast<unsigned char>(value.data[3]),
          static_cast<unsigned char>(value.data[2]), static_cast<unsigned char>(value.data[1]),
          static_cast<unsigned char>(value.data[0]));
      return text;
    case 2:
    case 7:
      // The hive holds one byte per character but the script lists UTF-16, so each byte gets a
      // zero after it: "a\0" gives 61,00,00,00.
      std::snprintf(text, sizeof text, "hex(%x):", value.type);
      return text + hex_list(utf16_of_latin1(value.data));
    default:
      std::snprintf(text, sizeof text, "hex(%x):", value.type);
      return text + hex_list(value.data);
  }
}

std::string with_root_renamed(const std::string& key_line) {
  // The root's name ends at the first backslash, or at the bracket when the line is the root
  // itself: [X\Software] gives [ROOT\Software] and [X] gives [ROOT]. One of the two must be
  // present, or substr throws.
  const std::size_t end = key_line.find_first_of("\\]");
  return "[ROOT" + key_line.substr(end);
}

}  // namespace

std::vector<std::string> comparable_lines(std::string_view output) {
  std::vector<std::string> lines;
  bool continued = false;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (continued) {
      // The two indenting spaces of a continuation go, so "hex:01,\" followed by "  02" joins to
      // "hex:01,02".
      line.remove_prefix(std::min<std::size_t>(2, line.size()));
      lines.back().append(line);
    } else if (!line.empty() && line != kHeader) {
      lines.emplace_back(line.starts_with('[') ? with_root_renamed(std::string(line))
                                               : std::string(line));
    }
    continued = !lines.empty() && lines.back().ends_with('\\') && !line.starts_with('[');
    if (continued) {
      lines.back().pop_back();
    }
  }
  return lines;
}

std::vector<std::string> comparable_lines(const HiveImage& hive) {
  std::vector<std::string> lines;
  std::vector<std::string> path{"ROOT"};
  KeyContents contents;
  walk_keys(hive, [&](std::size_t depth, const KeyRecord& record) {
    hive.read_contents(record, contents);
    // Parents come before their children, so cutting the list to depth entries leaves just the
    // ancestors of this key, the parent last. At depth 0 the list is emptied and starts again with
    // ROOT.
    path.resize(depth);
    path.push_back(depth == 0 ? "ROOT" : path.back() + "\\" + latin1_to_utf8(contents.name));
    lines.push_back("[" + path.back() + "]");
    for (const StoredValue& value : contents.values) {
      const std::string name = value.name.empty() ? "@" : "\"" + latin1_to_utf8(value.name) + "\"";
      lines.push_back(name + "=" + data_form(value));
    }
  });
  return lines;
}

std::optional<std::string> run_regexport(const std::filesystem::path& hive) {
  std::error_code error;
  if (!std::filesystem::exists(kRegexportScript, error) ||
      system("command -v perl > /dev/null 2>&1") != 0) {
    return std::nullopt;
  }
  // Standard error is merged into the pipe, so a warning from Perl turns up as an extra line in
  // the comparison.
  const std::string command =
      std::string("perl '") + kRegexportScript + "' '" + hive.string() + "' -r 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string output;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, n);
  }
  pclose(pipe);
  return output;
}

}  // namespace ombrelix::platform::registry
