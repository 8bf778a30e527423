/*
 * Runs mtools commands on a disk image through the shell, parses what mdir prints and checks a dir
 * listing against it. mtools() yields the raw text, parse_mdir turns it into an MdirListing whose
 * fields are already in dir's notation, and expect_same_listing cuts dir's lines at fixed columns
 * to compare them. Sizes and totals stay text without separators, since the two programs group
 * digits differently.
 */
#pragma once

// mtools' mdir as the oracle of what DOS shows of a FAT image, and the comparison of a dir
// listing with it field by field; mtools reads the image without any kernel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "text_lines.h"

namespace ombrelix::testing {

using platform::cp437_upper;
using platform::utf8_to_cp437;

// Error text is joined to the output, so a failed command explains itself. *status receives the
// wait status of pclose, not the bare exit code: 0 is success, but an exit with 1 arrives as 256.
inline std::string shell_output(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return output;
  char chunk[4096];
  for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    output.append(chunk, count);
  const int ended = ::pclose(pipe);
  if (status != nullptr)
    *status = ended;
  return output;
}

// Within single quotes the shell leaves blanks and $ in a path alone.
inline std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// `command -v` exits with 0 when the shell finds the name; the sbin folders are added because a
// user's PATH may lack them.
inline bool has_tool(const std::string& name) {
  int status = 0;
  shell_output("PATH=$PATH:/usr/sbin:/sbin command -v " + name, &status);
  return status == 0;
}

using tools::lines_of;

// Drops both kinds of digit grouping: "1 457 664" and "1,457,664" become "1457664".
inline std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  std::erase(text, ',');
  return text;
}

// An mtools command on the image, with the names in UTF-8 and times as stored.
inline std::string mtools(const std::string& command, const std::filesystem::path& image,
                          const std::string& rest, int* status = nullptr) {
  return shell_output(
      "LC_ALL=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 " + command + " -i " + quoted(image) + " " + rest,
      status);
}

// One entry as mdir shows it.
struct MdirEntry {
  std::string name_and_extension;  // columns 1-12, as dir has them
  std::string size_or_folder;      // "<DIR>" or the digits
  std::string date;                // mm-dd-yy
  std::string time;                // " h:mma"
  std::string shown_name;          // the long name, else NAME.EXT
};

struct MdirListing {
  std::string text;
  std::string label_line;
  std::string serial_line;
  std::vector<MdirEntry> entries;
  std::string entry_count;
  std::string total_bytes;
  std::string free_bytes;
};

// Hour 0 gives "12:05a", 12 gives "12:05p" and 20 gives " 8:05p". The text is always six
// characters wide, as the comparison by columns needs.
inline std::string dos_time(int hour, int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%2d:%02d%c", hour % 12 == 0 ? 12 : hour % 12, minute,
                hour < 12 ? 'a' : 'p');
  return text;
}

// mdir's lines: " Volume in drive : is LABEL", "NAME     EXT     size 1998-05-11  20:01  long".
inline MdirListing parse_mdir(const std::string& text) {
  MdirListing listing;
  listing.text = text;
  // In code page 437, one byte a character, mdir's columns line up as dir's do.
  for (const std::string& utf8_line : lines_of(text)) {
    const std::string line = utf8_to_cp437(utf8_line, '?');
    if (line.starts_with(" Volume in drive : ")) {
      // What follows the 19 characters of the prefix is "is LABEL" or "has no label"; the line is
      // rebuilt with the drive letter C, as dir prints it.
      std::string label = line.substr(19);
      label.erase(label.find_last_not_of(' ') + 1);
      listing.label_line = label == "has no label" ? " Volume in drive C has no label"
                                                   : " Volume in drive C " + label;
    } else if (line.starts_with(" Volume Serial Number is ")) {
      listing.serial_line = line;
    } else if (line.find(" files ") != std::string::npos) {
      std::istringstream words(line);
      words >> listing.entry_count;
      // The blanks go first, so "1 457 664 bytes" is "1457664bytes" when the unit is cut off.
      listing.total_bytes = without_blanks(line.substr(line.find(" files ") + 7));
      listing.total_bytes.erase(listing.total_bytes.find("bytes"));
    } else if (line.find("bytes free") != std::string::npos) {
      listing.free_bytes = without_blanks(line.substr(0, line.find("bytes free")));
    } else if (line.size() > 13 && line.find("Directory for") == std::string::npos) {
      MdirEntry entry;
      // DOS leaves the lower-case marks of Windows NT aside: short names show in upper case.
      entry.name_and_extension = line.substr(0, 12);
      for (char& c : entry.name_and_extension)
        c = cp437_upper(c);
      std::istringstream rest(line.substr(12));
      std::string date;
      std::string time;
      rest >> entry.size_or_folder >> date >> time;
      // Header lines can reach this branch too; only a line with a ten-character date and a time
      // with a colon is taken as an entry.
      if (date.size() != 10 || time.find(':') == std::string::npos)
        continue;
      // "1998-05-11" becomes "05-11-98".
      entry.date = date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(2, 2);
      entry.time = dos_time(std::stoi(time.substr(0, time.find(':'))),
                            std::stoi(time.substr(time.find(':') + 1)));
      std::string long_name;
      std::getline(rest, long_name);
      // Without a long name nothing but blanks is left, and the erase then empties the string.
      long_name.erase(0, long_name.find_first_not_of(' '));
      std::string base = entry.name_and_extension.substr(0, 8);
      // Position 8 is the blank between name and extension, so the extension starts at 9.
      std::string extension = entry.name_and_extension.substr(9, 3);
      base.erase(base.find_last_not_of(' ') + 1);
      extension.erase(extension.find_last_not_of(' ') + 1);
      entry.shown_name = !long_name.empty()  ? long_name
                         : extension.empty() ? base
                                             : base + "." + extension;
      listing.entries.push_back(entry);
    }
  }
  return listing;
}

// Compares dir's listing with mdir's, field by field.
inline void expect_same_listing(const std::string& dir_output, const MdirListing& expected,
                                const std::string& folder) {
  SCOPED_TRACE("dir " + folder);
  const std::vector<std::string> lines = lines_of(dir_output);
  // Five header lines and two footer lines are the least, for a folder without entries. ASSERT_GE
  // leaves the function at once, which keeps the indices and the subtraction below within range.
  ASSERT_GE(lines.size(), 7u) << dir_output;
  EXPECT_EQ(lines[1], expected.label_line);
  EXPECT_EQ(lines[2], expected.serial_line);
  const std::size_t first_entry = 5;
  const std::size_t footer = lines.size() - 2;
  // Entries are paired by position, so unequal counts must end the comparison here; the order of
  // the entries is checked along with them.
  ASSERT_EQ(footer - first_entry, expected.entries.size()) << dir_output << expected.text;
  std::uint64_t files = 0;
  for (std::size_t i = 0; i < expected.entries.size(); ++i) {
    const std::string& line = lines[first_entry + i];
    const MdirEntry& entry = expected.entries[i];
    // The name begins at column 45, so a shorter line could not be cut at the columns below.
    ASSERT_GE(line.size(), 45u) << line;
    EXPECT_EQ(line.substr(0, 12), entry.name_and_extension) << line;
    if (entry.size_or_folder == "<DIR>") {
      EXPECT_EQ(line.substr(15, 5), "<DIR>") << line;
    } else {
      ++files;
      EXPECT_EQ(without_blanks(line.substr(13, 13)), entry.size_or_folder) << line;
    }
    EXPECT_EQ(line.substr(28, 8), entry.date) << line;
    EXPECT_EQ(line.substr(37, 6), entry.time) << line;
    EXPECT_EQ(line.substr(44), entry.shown_name) << line;
  }
  const std::string files_line = lines[footer];
  const std::string folders_line = lines[footer + 1];
  // stoull skips the leading blanks of the right-aligned count. Only entries that are not "<DIR>"
  // were counted in the loop.
  EXPECT_EQ(std::stoull(files_line.substr(0, 10)), files) << files_line;
  // mdir gives one count for files and folders together, dir two: 3 files and 2 folders must match
  // a 5.
  EXPECT_EQ(std::stoull(files_line.substr(0, 10)) + std::stoull(folders_line.substr(0, 10)),
            std::stoull(expected.entry_count))
      << files_line << "\n"
      << folders_line;
  EXPECT_EQ(without_blanks(files_line.substr(18, 15)), expected.total_bytes) << files_line;
  EXPECT_EQ(without_blanks(folders_line.substr(17, 16)), expected.free_bytes) << folders_line;
}

}  // namespace ombrelix::testing
