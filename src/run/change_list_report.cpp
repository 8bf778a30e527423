/*
 * Turns each compared pair of snapshots into JSON lines and feeds the same changes to a tally, so
 * that the lines and the later summary rest on one list. The text gathers in lines_ from scan to
 * scan and is not cleared in between.
 */
#include "run/change_list_report.h"

#include <vector>

#include "detect/baseline_search.h"
#include "detect/listing_changes.h"
#include "detect/registry_changes.h"
#include "detect/settings_changes.h"
#include "detect/snapshot_text.h"

namespace ombrelix::run {
namespace {

std::vector<detect::Change> changes_of(detect::ChangeArea area,
                                       const detect::SnapshotText& baseline,
                                       const detect::SnapshotText& current,
                                       const detect::ReportedLines& reported) {
  // The two .ini areas share one comparison and the two folders another. There is no default
  // label, so a compiler can warn when a new area is left out.
  switch (area) {
    case detect::ChangeArea::kWinIni:
    case detect::ChangeArea::kSystemIni:
      return detect::settings_changes(baseline, current, reported);
    case detect::ChangeArea::kWindowsFolder:
    case detect::ChangeArea::kSystemFolder:
      return detect::listing_changes(baseline, current, reported);
    case detect::ChangeArea::kRegistry:
      return detect::registry_changes(baseline, current, reported);
  }
  return {};
}

}  // namespace

void ChangeListReport::compared(platform::Services& services, const ComparedSnapshot& snapshot) {
  const detect::SnapshotText baseline =
      detect::SnapshotText::read(services, snapshot.baseline, detect::kBaselineNumber);
  const detect::SnapshotText current =
      detect::SnapshotText::read(services, snapshot.current_copy, detect::kCurrentCopyNumber);
  // Stands outside the loop so that an area without changes still reaches the tally.
  tally_.compared(snapshot.area);
  for (const detect::Change& change :
       changes_of(snapshot.area, baseline, current, snapshot.reported)) {
    tally_.count(snapshot.area, change);
    console::append_change_json(lines_, snapshot.area, change);
    lines_ += '\n';
  }
}

}  // namespace ombrelix::run
