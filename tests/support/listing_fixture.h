#pragma once

#include <string>

namespace ombrelix::detect {

// A file line of a Windows 9x listing: name padded to 8, a blank, the extension padded to 3,
// a blank, the size right-aligned to column 26, then date, time and long name from col 29.
inline std::string listing_entry(std::string name, std::string extension, std::string size,
                                 std::string date_and_time = "03-15-99  9:01a") {
  name.resize(8, ' ');
  extension.resize(3, ' ');
  return name + " " + extension + " " + std::string(13 - size.size(), ' ') + size + "  " +
         date_and_time + " " + name;
}

}  // namespace ombrelix::detect
