#pragma once

#include <vector>

#include "detect/change.h"
#include "detect/reported_lines.h"
#include "detect/snapshot_text.h"

namespace ombrelix::detect {

// The changes between two copies of a settings file (win.ini, system.ini): sections added
// and removed, entries ("key=value", the key without the blanks around it) added, removed
// and changed, each under its section, and lines of any other form (comments, blank lines,
// text without "=") added and removed under theirs. Entries before the first section belong
// to the section "". The entries of a section written twice are one section's; its headers
// are counted like lines.
std::vector<Change> settings_changes(const SnapshotText& baseline, const SnapshotText& current,
                                     const ReportedLines& reported);

}  // namespace ombrelix::detect
