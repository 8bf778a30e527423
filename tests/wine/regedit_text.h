#pragma once

#include <string>
#include <vector>

namespace ombrelix::testing {

// A registry export read back for comparison: keys in file order, each with its values in
// order, every name and datum in the ANSI code page (Windows-1252) and in one form whatever
// the export's own: "string:" and the text up to its first NUL (for "..." and hex(1):),
// "dword:" and its digits, "hex(N):" and the bytes in hex. String types that a Unicode
// export writes as UTF-16 bytes (hex(1), hex(2), hex(7)) are converted first.
struct ReadBackValue {
  std::string name;
  std::string data;
  bool operator==(const ReadBackValue&) const = default;
};
struct ReadBackKey {
  std::string path;
  std::vector<ReadBackValue> values;
};
using ReadBackExport = std::vector<ReadBackKey>;

// Our REGEDIT4 text: 8-bit, CR LF.
ReadBackExport read_regedit4(const std::string& bytes);
// Wine's own export: "Windows Registry Editor Version 5.00" in UTF-16LE with a BOM.
ReadBackExport read_regedit5(const std::string& bytes);

}  // namespace ombrelix::testing
