/*
 * Runs the shared line comparison over registry exports, with a filter that picks the lines to be
 * compared.
 */
#include "detect/registry_comparison.h"

#include "detect/line_fields.h"

namespace ombrelix::detect {
namespace {

constexpr char kValueLineStart = '"';
constexpr std::size_t kHexPosition = 5;
constexpr std::string_view kHex = "hex";

}  // namespace

bool is_compared_registry_line(std::string_view line) {
  // "a"=hex:01 has hex at character 5 and is left out; "ab"=hex:01 has it at 6 and is compared. A
  // line too short to reach there is compared too.
  return !line.empty() && line.front() == kValueLineStart &&
         substring_at(line, kHexPosition, kHex.size()) != kHex;
}

void compare_registry(platform::Services& services, LineProgress& progress,
                      ChangedLineDisplay& found, BaselineSearch& baseline,
                      ReportedLines* reported) {
  compare_lines(services, progress, found, kRegistryScan, baseline, is_compared_registry_line,
                reported);
}

}  // namespace ombrelix::detect
