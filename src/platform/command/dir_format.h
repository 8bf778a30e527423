#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace ombrelix::platform::command {

// One entry of a listing, ready to be written: names already in code page 437.
struct ListingEntry {
  std::string short_name;  // "NAME.EXT", "NAME", "." or ".."
  std::string long_name;   // shown from column 45
  bool is_folder = false;
  std::uint64_t size = 0;
  std::tm modified{};  // local time
};

// "1,435,839": digits grouped by threes with commas, as the US country setting shows them.
std::string group_thousands(std::uint64_t number);

// The entry's line: name in columns 1-8, extension 10-12, size ending in column 26 (or
// <DIR> in 16-20), date mm-dd-yy in 29-36, time " h:mma" in 38-43, long name from 45.
std::string entry_line(const ListingEntry& entry);

// "         6 file(s)      1,823,299 bytes": count ending in column 10, total in 33.
std::string files_footer(std::uint64_t count, std::uint64_t total_bytes);

// "         3 dir(s)     861,011,968 bytes free".
std::string folders_footer(std::uint64_t count, std::uint64_t free_bytes);

// " Volume Serial Number is 391F-10E6".
std::string serial_line(std::uint32_t serial);

}  // namespace ombrelix::platform::command
