#pragma once

#include <vector>

#include "detect/change.h"
#include "detect/reported_lines.h"
#include "detect/snapshot_text.h"

namespace ombrelix::detect {

// The changes between two dir listings of one folder: files and folders added, removed and
// changed (size, date, time, long name, or a file that became a folder), each by its short
// name, and the listing's other lines (header, footers) by what they say without their
// numbers: a footer whose count changed is changed. What dir does not list, hidden and
// system files, is not seen.
std::vector<Change> listing_changes(const SnapshotText& baseline, const SnapshotText& current,
                                    const ReportedLines& reported);

}  // namespace ombrelix::detect
