// The change list of any two snapshots, as registry exports, settings files and listings: it
// ends, every line of its JSON holds no raw control byte, and each reported line of the
// current copy is the line of exactly one reported change.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/change_list_json.h"
#include "detect/listing_changes.h"
#include "detect/registry_changes.h"
#include "detect/registry_comparison.h"
#include "detect/settings_changes.h"
#include "detect/snapshot_text.h"

namespace {

using namespace ombrelix;

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
    lines.emplace_back(text.substr(start, end - start));
  lines.emplace_back(text.substr(start));
  return lines;
}

void check(detect::ChangeArea area, const std::vector<detect::Change>& changes,
           std::size_t reported_lines) {
  std::size_t reported_changes = 0;
  for (const detect::Change& change : changes) {
    const std::string json = console::change_json(area, change);
    for (const char byte : json) {
      if (static_cast<unsigned char>(byte) < 0x20)
        std::abort();
    }
    if (change.reported)
      ++reported_changes;
  }
  if (reported_changes != reported_lines)
    std::abort();
}

}  // namespace

// The input is the baseline, a NUL, then the current copy; lines end at LF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos)
    return 0;
  const detect::SnapshotText baseline =
      detect::SnapshotText::of_lines(lines_of(input.substr(0, split)));
  const detect::SnapshotText current =
      detect::SnapshotText::of_lines(lines_of(input.substr(split + 1)));

  // The registry scan reports only lines it compares; the file scans may report any line.
  detect::ReportedLines compared_lines;
  detect::ReportedLines every_other_line;
  for (std::size_t number = 0; number < current.size(); ++number) {
    if (detect::is_compared_registry_line(current.line(number)) && number % 2 == 0)
      compared_lines.note(number);
    if (number % 2 == 1)
      every_other_line.note(number);
  }
  check(detect::ChangeArea::kRegistry, detect::registry_changes(baseline, current, compared_lines),
        compared_lines.count());
  check(detect::ChangeArea::kWinIni, detect::settings_changes(baseline, current, every_other_line),
        every_other_line.count());
  check(detect::ChangeArea::kSystemFolder,
        detect::listing_changes(baseline, current, every_other_line), every_other_line.count());
  return 0;
}
