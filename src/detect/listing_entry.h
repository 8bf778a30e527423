#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::detect {

// The fields of a file's or folder's line in a dir listing: name in columns 1-8, extension
// 10-12, size ending in column 26 or <DIR> in 16-20, date mm-dd-yy in 29-36, time " h:mma"
// in 38-43 and the long name from column 45.
struct ListingEntry {
  std::string short_name;  // "NAME.EXT", "NAME", "." or ".."
  bool is_folder = false;
  std::uint64_t size = 0;  // 0 for a folder
  std::string_view date;   // "05-11-98"
  std::string_view time;   // "8:01p"
  std::string_view long_name;
};

// nullopt for any other line of a listing: its header, its footers, blank lines.
std::optional<ListingEntry> listing_entry(std::string_view line);

}  // namespace ombrelix::detect
