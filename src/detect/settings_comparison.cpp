/*
 * Hands a settings file to the general line comparison with a line test that accepts every line,
 * so the test itself holds nothing back.
 */
#include "detect/settings_comparison.h"

namespace ombrelix::detect {
namespace {

bool every_line(std::string_view) {
  return true;
}

}  // namespace

void compare_settings_file(platform::Services& services, LineProgress& progress,
                           ChangedLineDisplay& found, const LineScan& scan,
                           BaselineSearch& baseline, ReportedLines* reported) {
  compare_lines(services, progress, found, scan, baseline, every_line, reported);
}

}  // namespace ombrelix::detect
