/*
 * Looks an extension up by exact match: "EXE" is found, while "exe", "EX" or the empty field of a
 * short line is not.
 */
#include "detect/line_fields.h"

#include <algorithm>
#include <array>

namespace ombrelix::detect {
namespace {

constexpr std::array<std::string_view, 6> kWatchedExtensions = {"EXE", "SYS", "DLL",
                                                                "COM", "VBX", "DRV"};

}  // namespace

bool is_watched_extension(std::string_view extension) {
  return std::find(kWatchedExtensions.begin(), kWatchedExtensions.end(), extension) !=
         kWatchedExtensions.end();
}

}  // namespace ombrelix::detect
