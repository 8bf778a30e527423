#pragma once

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/crlf_files.h"
#include "support/listing_fixture.h"

// Baselines and current copies for running two searches side by side: generated edits of a
// baseline and the inputs on which a search by key is easiest to get wrong. Each is the bytes
// of the two files, so that line ends, Ctrl-Z and long lines are split by the real reader.
namespace ombrelix::detect {

struct SearchInputs {
  std::string baseline;
  std::string current;
};

using InputLines = std::vector<std::string>;

inline std::size_t below(std::mt19937& random, std::size_t bound) {
  return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
}

template <typename T>
const T& pick(std::mt19937& random, const std::vector<T>& from) {
  return from[below(random, from.size())];
}

// Lines of every kind the three comparisons meet, drawn from small pools so that keys and
// whole lines repeat: listing entries (watched and unwatched, sizes that change), registry
// value lines (compared and "hex" ones), key lines, settings lines and empty lines.
inline std::string random_line(std::mt19937& random) {
  static const std::vector<std::string> names{"A", "CC", "REGEDIT", "SETUP"};
  static const std::vector<std::string> extensions{"EXE", "DLL", "TXT", "exe"};
  static const std::vector<std::string> sizes{"1", "1,000", "22,222", "1,234,567"};
  static const std::vector<std::string> values{"0", "1", "x y"};
  switch (below(random, 6)) {
    case 0:
      return listing_entry(pick(random, names), pick(random, extensions), pick(random, sizes));
    case 1:
      return "\"" + pick(random, names) + "\"=\"" + pick(random, values) + "\"";
    case 2:
      return "\"" + pick(random, names).substr(0, 1) + "\"=hex:0" + pick(random, values);
    case 3:
      return "[HKEY_LOCAL_MACHINE\\" + pick(random, names) + "]";
    case 4:
      return pick(random, names) + "=" + pick(random, values);
    default:
      return "";
  }
}

inline InputLines random_lines(std::mt19937& random, std::size_t most) {
  InputLines lines(below(random, most + 1));
  for (std::string& line : lines)
    line = random_line(random);
  return lines;
}

// Moves the `length` lines from `at` to a random place among the others.
inline void move_block(InputLines& lines, std::size_t at, std::size_t length,
                       std::mt19937& random) {
  const auto first = lines.begin() + static_cast<long>(at);
  const InputLines block(first, first + static_cast<long>(length));
  lines.erase(first, first + static_cast<long>(length));
  const std::size_t to = below(random, lines.size() + 1);
  lines.insert(lines.begin() + static_cast<long>(to), block.begin(), block.end());
}

// A few edits of the kinds an install makes: lines removed, added, duplicated, changed in
// place, swapped, and blocks moved elsewhere.
inline InputLines edited(InputLines lines, std::mt19937& random, const InputLines& additions) {
  const std::size_t edits = 1 + below(random, 6);
  for (std::size_t e = 0; e < edits; ++e) {
    const std::size_t at = below(random, lines.size());
    switch (below(random, 6)) {
      case 0:
        if (!lines.empty())
          lines.erase(lines.begin() + static_cast<long>(at));
        break;
      case 1:
        if (!additions.empty())
          lines.insert(lines.begin() + static_cast<long>(at), pick(random, additions));
        break;
      case 2:
        if (!lines.empty())
          lines.insert(lines.begin() + static_cast<long>(below(random, lines.size())), lines[at]);
        break;
      case 3:
        if (!lines.empty())
          lines[at] += lines[at].empty() ? "x" : " ";
        break;
      case 4:
        if (!lines.empty())
          std::swap(lines[at], lines[below(random, lines.size())]);
        break;
      default:
        move_block(lines, at, std::min(lines.size() - at, 1 + below(random, 8)), random);
    }
  }
  return lines;
}

inline InputLines with(InputLines lines, const std::string& extra) {
  lines.push_back(extra);
  return lines;
}

inline SearchInputs random_edits(std::mt19937& random) {
  const InputLines baseline = random_lines(random, 40);
  return {testing::crlf_text(baseline),
          testing::crlf_text(edited(baseline, random, with(random_lines(random, 8), "new")))};
}

// Three lines only, many times over: every key has a long run of candidates.
inline SearchInputs repeated_lines(std::mt19937& random) {
  const InputLines pool{random_line(random), random_line(random), random_line(random)};
  InputLines baseline(60);
  for (std::string& line : baseline)
    line = pick(random, pool);
  InputLines additions = pool;
  additions.push_back("\"other\"=\"1\"");
  return {testing::crlf_text(baseline), testing::crlf_text(edited(baseline, random, additions))};
}

// Distinct lines whose blocks changed places: matches far behind the read position.
inline SearchInputs moved_blocks(std::mt19937& random) {
  InputLines baseline;
  for (int i = 0; i < 50; ++i) {
    baseline.push_back(i % 2 ? "\"v" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\""
                             : listing_entry("F" + std::to_string(i), "DLL", std::to_string(i)));
  }
  InputLines current = baseline;
  for (std::size_t moves = 1 + below(random, 4); moves > 0; --moves) {
    const std::size_t at = below(random, current.size());
    move_block(current, at, std::min(current.size() - at, 1 + below(random, 12)), random);
  }
  return {testing::crlf_text(baseline), testing::crlf_text(current)};
}

// Every line the same, either file possibly empty, the current copy possibly longer.
inline SearchInputs all_lines_equal(std::mt19937& random) {
  const std::string line = below(random, 2) ? random_line(random) : "\"same\"=\"1\"";
  InputLines baseline(below(random, 30), line);
  InputLines current(below(random, 40), line);
  if (below(random, 3) == 0)
    current.insert(current.begin() + static_cast<long>(below(random, current.size() + 1)),
                   "\"other\"=\"2\"");
  return {testing::crlf_text(baseline), testing::crlf_text(current)};
}

inline SearchInputs empty_lines(std::mt19937& random) {
  InputLines baseline = random_lines(random, 20);
  for (std::size_t empties = below(random, 20); empties > 0; --empties)
    baseline.insert(baseline.begin() + static_cast<long>(below(random, baseline.size() + 1)), "");
  return {testing::crlf_text(baseline),
          testing::crlf_text(edited(baseline, random, {"", "", "\"a\"=\"1\""}))};
}

// Lines around the listing key's width: heads of 18, 19 and 20 characters with short tails,
// so that keys are equal while whole lines differ, and short lines must match whole.
inline SearchInputs keys_of_19_characters(std::mt19937& random) {
  const InputLines heads{"\"KEY19___________\"=", "\"KEY19___________\"\"",
                         "\"KEY18__________\"=", "\"KEY20____________\"="};
  const InputLines tails{"", "\"1\"", "\"2\"", " 1,000 DLL", "x"};
  auto line = [&] { return pick(random, heads) + (below(random, 3) ? pick(random, tails) : ""); };
  InputLines baseline(below(random, 30));
  for (std::string& l : baseline)
    l = line();
  InputLines additions{line(), line(), line()};
  return {testing::crlf_text(baseline), testing::crlf_text(edited(baseline, random, additions))};
}

// Lines beyond the longest text come back in pieces; pieces of equal text repeat.
inline SearchInputs lines_longer_than_32767(std::mt19937& random) {
  const InputLines long_lines{"\"" + std::string(32766, 'a'), "\"" + std::string(32767, 'a'),
                              "\"" + std::string(70000, 'a'), "\"b" + std::string(40000, 'b'),
                              std::string(32767, 'a')};
  InputLines baseline;
  for (std::size_t count = 1 + below(random, 6); count > 0; --count)
    baseline.push_back(below(random, 3) ? pick(random, long_lines) : random_line(random));
  return {testing::crlf_text(baseline), testing::crlf_text(edited(baseline, random, long_lines))};
}

// Nothing after a baseline's Ctrl-Z is read, so lines that stand only behind it are new.
inline SearchInputs ctrl_z_inside_baseline(std::mt19937& random) {
  const InputLines before = random_lines(random, 15);
  const InputLines after = random_lines(random, 15);
  InputLines current = before;
  current.insert(current.end(), after.begin(), after.end());
  std::string current_text =
      testing::crlf_text(edited(current, random, with(after, "\"a\"=\"1\"")));
  if (below(random, 4) == 0)
    current_text += "\x1a" + testing::crlf_text(after);
  return {testing::crlf_text(before) + (below(random, 2) ? "\x1a" : "x\x1a") +
              testing::crlf_text(after),
          current_text};
}

// Bare CRs, LFs inside lines, LF before CR and NULs: lines split by the reader's own rules.
inline SearchInputs odd_line_ends(std::mt19937& random) {
  using namespace std::string_literals;
  const InputLines ends{"\r\n"s, "\r"s, "\n\r"s, "\r\n\0"s, "\n"s, "\0\r\n"s};
  auto text = [&](const InputLines& lines) {
    std::string bytes;
    for (const std::string& line : lines)
      bytes += line + pick(random, ends);
    return bytes;
  };
  const InputLines baseline = random_lines(random, 25);
  return {text(baseline), text(edited(baseline, random, with(random_lines(random, 5), "x")))};
}

struct InputCase {
  const char* name;
  SearchInputs (*generate)(std::mt19937& random);
  int rounds;
};

inline void PrintTo(const InputCase& input_case, std::ostream* out) {
  *out << input_case.name;
}

inline const std::vector<InputCase>& input_cases() {
  static const std::vector<InputCase> cases{
      {"RandomEdits", random_edits, 60},
      {"RepeatedLines", repeated_lines, 25},
      {"MovedBlocks", moved_blocks, 25},
      {"AllLinesEqual", all_lines_equal, 25},
      {"EmptyLines", empty_lines, 25},
      {"KeysOf19Characters", keys_of_19_characters, 25},
      {"LinesLongerThan32767", lines_longer_than_32767, 6},
      {"CtrlZInsideBaseline", ctrl_z_inside_baseline, 25},
      {"OddLineEnds", odd_line_ends, 25},
  };
  return cases;
}

}  // namespace ombrelix::detect
