#pragma once

#include <string_view>

#include "creg/hive_key.h"

namespace ombrelix::tools::creg {

// Reads a hive description written like a REGEDIT4 file, so that an export can be fed back:
//
//   REGEDIT4                        (optional)
//   ; a comment
//   [SOFTWARE\Microsoft\Windows]    key path below the hive's root; a leading
//                                   HKEY_LOCAL_MACHINE or HKEY_USERS is dropped
//   "Name"="text with \\ and \""    string (type 1)
//   @="default value"
//   "Count"=dword:0000000a          DWORD (type 4)
//   "Blob"=hex:01,02,\              binary (type 3); a trailing \ continues the
//     03                            list on the next line
//   "Path"=hex(2):25,00             any other type, N in hex
//
// Keys named again are reopened; values are appended in the order given. Throws
// std::invalid_argument naming the line of the first malformed entry.
HiveKey parse_hive_text(std::string_view text);

}  // namespace ombrelix::tools::creg
