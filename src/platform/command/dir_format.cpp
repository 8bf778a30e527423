/*
 * Builds the fixed-column text lines of a directory listing: entries, footers and the volume
 * serial number. Fields are padded to their widths and appended from left to right, so a column's
 * position depends on what stands before it filling its exact width. Padding does not cut, so an
 * overlong field pushes the rest of its line to the right instead of losing characters. The
 * functions return strings and share no state beyond the width constants.
 */
#include "platform/command/dir_format.h"

#include <cstdio>
#include <string>

namespace ombrelix::platform::command {
namespace {

// The width includes the commas: 4,294,967,295 fills all 13 columns, and a size of eleven digits
// or more shifts the date.
constexpr int kSizeWidth = 13;                                // columns 14-26
constexpr int kCountWidth = 10;                               // columns 1-10
constexpr int kTotalWidth = 15;                               // columns 19-33, after " file(s)"
constexpr int kFreeWidth = 16;                                // columns 18-33, after " dir(s)"
// Sixteen characters, as many as a file's leading space, 13-column size and two trailing spaces,
// so dates line up for files and folders.
constexpr std::string_view kFolderMark = "   <DIR>        ";  // columns 13-28

std::string padded_right(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width)
    padded.append(width - padded.size(), ' ');
  return padded;
}

std::string padded_left(std::string_view text, std::size_t width) {
  std::string padded;
  if (text.size() < width)
    padded.assign(width - text.size(), ' ');
  padded += text;
  return padded;
}

// Columns 1-12: name and extension, or "." / ".." on their own.
std::string name_columns(std::string_view short_name) {
  // Splitting at the first period would tear these apart: ".." would become an empty base with "."
  // as its extension.
  if (short_name == "." || short_name == "..")
    return padded_right(short_name, 12);
  const std::size_t period = short_name.find('.');
  const std::string_view base = short_name.substr(0, period);
  const std::string_view extension =
      period == std::string_view::npos ? std::string_view() : short_name.substr(period + 1);
  return padded_right(base, 8) + " " + padded_right(extension, 3);
}

void append_two_digits(std::string& out, int number) {
  out.push_back(static_cast<char>('0' + number / 10));
  out.push_back(static_cast<char>('0' + number % 10));
}

// "mm-dd-yy  h:mma" (columns 29-43). The fields of a time from the host are never negative
// and are written digit by digit; the printf form stands for anything else (a year before
// 1900), as it always has.
void append_date_and_time(std::string& out, const std::tm& when) {
  const int hour = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
  // The remainders hold the fields to the two digits append_two_digits can write. A C++ remainder
  // keeps the sign of its left side, so a negative field is still negative when tested below.
  const int month = (when.tm_mon + 1) % 100;
  const int day = when.tm_mday % 100;
  // tm_year counts from 1900: 98 is shown as 98, and 100, the year 2000, as 00.
  const int year = when.tm_year % 100;
  const int minute = when.tm_min % 60;
  const char half = when.tm_hour < 12 ? 'a' : 'p';
  if (month < 0 || day < 0 || year < 0 || minute < 0 || hour < 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d %2d:%02d%c", month, day, year, hour, minute,
                  half);
    out += text;
    return;
  }
  append_two_digits(out, month);
  out.push_back('-');
  append_two_digits(out, day);
  out.push_back('-');
  append_two_digits(out, year);
  out.push_back(' ');
  // An hour below ten gets a blank instead of a zero, which keeps the colon in its column.
  out.push_back(hour < 10 ? ' ' : static_cast<char>('0' + hour / 10));
  out.push_back(static_cast<char>('0' + hour % 10));
  out.push_back(':');
  append_two_digits(out, minute);
  out.push_back(half);
}

}  // namespace

std::string group_thousands(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // digits.size() - i is how many digits are still to be written. For 1435839 it is 6 at i = 1
    // and 3 at i = 4, giving 1,435,839; the test on i prevents a leading comma for lengths such as
    // six.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string entry_line(const ListingEntry& entry) {
  std::string line = name_columns(entry.short_name);
  if (entry.is_folder) {
    line += kFolderMark;
  } else {
    line += " " + padded_left(group_thousands(entry.size), kSizeWidth) + "  ";
  }
  append_date_and_time(line, entry.modified);
  line += " ";
  // The long name comes last because it is neither padded nor cut.
  line += entry.long_name;
  return line;
}

std::string files_footer(std::uint64_t count, std::uint64_t total_bytes) {
  return padded_left(std::to_string(count), kCountWidth) + " file(s)" +
         padded_left(group_thousands(total_bytes), kTotalWidth) + " bytes";
}

std::string folders_footer(std::uint64_t count, std::uint64_t free_bytes) {
  return padded_left(std::to_string(count), kCountWidth) + " dir(s)" +
         padded_left(group_thousands(free_bytes), kFreeWidth) + " bytes free";
}

std::string serial_line(std::uint32_t serial) {
  char text[48];
  // The high 16 bits come first, and %04X keeps leading zeros: 0x001200AB gives 0012-00AB.
  std::snprintf(text, sizeof text, " Volume Serial Number is %04X-%04X", serial >> 16,
                serial & 0xFFFF);
  return text;
}

}  // namespace ombrelix::platform::command
