/*
 * Decides whether the system is Windows 95 or 98 by running the version command and testing how
 * each line of its text starts, up to the first match.
 */
#include "detect/windows9x_probe.h"

#include <string_view>

#include "store/store_paths.h"

namespace ombrelix::detect {
namespace {

constexpr std::size_t kPrefixLength = 10;

bool names_windows9x(std::string_view line) {
  // A line shorter than ten characters yields itself and fails; "Microsoft Windows 98" fails too,
  // as the name must come first.
  const std::string_view prefix = line.substr(0, kPrefixLength);
  return prefix == "Windows 95" || prefix == "Windows 98";
}

}  // namespace

bool windows9x_probe(platform::Services& services) {
  while (!services.at_end(kVersionFileNumber)) {
    if (names_windows9x(services.read_line(kVersionFileNumber))) {
      services.close(kVersionFileNumber);
      return true;
    }
  }
  services.close(kVersionFileNumber);
  return false;
}

bool system_is_windows9x(platform::Services& services) {
  services.run_command(store::kVersionCommand);
  services.open_input(store::kVersionText, kVersionFileNumber);
  return windows9x_probe(services);
}

}  // namespace ombrelix::detect
