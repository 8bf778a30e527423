#pragma once

#include <vector>

#include "detect/change.h"
#include "detect/reported_lines.h"
#include "detect/snapshot_text.h"

namespace ombrelix::detect {

// The changes between two REGEDIT4 exports: keys added and removed, each followed by its
// values (and stray lines) as added or removed; values added, removed and changed within a
// key that both hold, by key path and value name (the default value has the name ""). Hex
// lists that wrap are one value. Keys are paired by path; a key whose lines are the same on
// both sides costs one pass over them, and only the values of a key that changed are taken
// apart, so the work is linear in the exports' size.
std::vector<Change> registry_changes(const SnapshotText& baseline, const SnapshotText& current,
                                     const ReportedLines& reported);

// A value name or string as the export quotes it, with its \\ and \" undone.
std::string unescaped_export_text(std::string_view quoted);

}  // namespace ombrelix::detect
