/*
 * Takes a dir line apart by fixed columns and gives up at the first one that does not fit, so a
 * header or footer drops out without a test of its own. The short name is built as a new string,
 * while date, time and long name are views into the caller's line, which must outlive the entry.
 */
#include "detect/listing_entry.h"

namespace ombrelix::detect {
namespace {

constexpr std::size_t kShortEntryLength = 43;  // through the time's "a" or "p"
// All 16 characters from column 13 through 28 must match, blanks included.
constexpr std::string_view kFolderMark = "   <DIR>        ";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimmed_right(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trimmed_left(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// "mm-dd-yy" and " h:mma" / "hh:mma", as the listing writes them.
bool is_date_and_time(std::string_view text) {
  // Nothing here checks the length: text must hold at least 15 characters, as the caller's
  // 15-column cut of a line of 43 or more does.
  const auto digits = [&](std::size_t at) { return is_digit(text[at]) && is_digit(text[at + 1]); };
  return digits(0) && text[2] == '-' && digits(3) && text[5] == '-' && digits(6) &&
         text[8] == ' ' && (text[9] == ' ' || is_digit(text[9])) && is_digit(text[10]) &&
         text[11] == ':' && digits(12) && (text[14] == 'a' || text[14] == 'p');
}

// Columns 14-26: a number with its thousands separators, right-aligned.
std::optional<std::uint64_t> size_of(std::string_view field) {
  const std::string_view number = trimmed_left(field);
  if (number.empty())
    return std::nullopt;
  std::uint64_t size = 0;
  for (const char c : number) {
    if (c == ',')
      continue;
    // Testing before the multiplication keeps size * 10 + 9 within 64 bits. "1,234" passes through
    // 1, 12, 123 and 1234, its comma skipped.
    if (!is_digit(c) || size > (UINT64_MAX - 9) / 10)
      return std::nullopt;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return size;
}

std::optional<std::string> short_name_of(std::string_view line) {
  const std::string_view whole = trimmed_right(line.substr(0, 12));
  if (whole == "." || whole == "..")
    return std::string(whole);
  // Column 9 parts name from extension: "README   TXT" becomes "README.TXT", while a blank inside
  // the first eight columns, once the trailing ones are cut, refuses the line.
  if (line[8] != ' ')
    return std::nullopt;
  const std::string_view base = trimmed_right(line.substr(0, 8));
  const std::string_view extension = trimmed_right(line.substr(9, 3));
  if (base.empty() || base.find(' ') != std::string_view::npos)
    return std::nullopt;
  std::string name(base);
  if (!extension.empty())
    name += "." + std::string(extension);
  return name;
}

}  // namespace

std::optional<ListingEntry> listing_entry(std::string_view line) {
  // The length test must come first, since the fixed offsets read below, here and in
  // short_name_of, rely on it. Column 44, if there is one, must be blank.
  if (line.size() < kShortEntryLength || line[12] != ' ' ||
      (line.size() > kShortEntryLength && line[kShortEntryLength] != ' ') ||
      !is_date_and_time(line.substr(28, 15)))
    return std::nullopt;
  std::optional<std::string> short_name = short_name_of(line);
  if (!short_name)
    return std::nullopt;
  ListingEntry entry;
  entry.short_name = std::move(*short_name);
  const std::string_view size_columns = line.substr(12, 16);
  if (size_columns == kFolderMark) {
    entry.is_folder = true;
  } else {
    if (line[26] != ' ' || line[27] != ' ')
      return std::nullopt;
    const std::optional<std::uint64_t> size = size_of(line.substr(13, 13));
    if (!size)
      return std::nullopt;
    entry.size = *size;
  }
  entry.date = line.substr(28, 8);
  // The hour's leading blank goes: " 8:01p" becomes "8:01p".
  entry.time = trimmed_left(line.substr(37, 6));
  // A line of 43 or 44 characters ends before column 45 and has an empty long name.
  entry.long_name =
      line.size() > kShortEntryLength + 1 ? line.substr(kShortEntryLength + 1) : std::string_view();
  return entry;
}

}  // namespace ombrelix::detect
