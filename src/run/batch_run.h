#pragma once

#include <ostream>

#include "platform/services.h"

namespace ombrelix::run {

// Exit statuses as diff has them.
inline constexpr int kNoChange = 0;
inline constexpr int kChangesFound = 1;
inline constexpr int kTrouble = 2;

// One whole run for scripts (ombrelix --batch): the same sequence, store files, logs and
// baselines as the interactive run, on a device without screen or waits. The change report
// goes to `report` as text, the disclaimer of a first run and the abort message or error text
// of a run that fails to `messages`, in UTF-8. Gives the exit status: kNoChange,
// kChangesFound, or kTrouble for a run that ended on an error.
//
// As kChangeList, `report` gets the complete change list instead (ombrelix --batch --json):
// one JSON object per change where the text report would stand, then, whatever way the run
// ended, one summary object with its exit status. Store files and exit status are the same.
enum class BatchReport { kText, kChangeList };
int run_batch(platform::Services& services, std::ostream& report, std::ostream& messages,
              BatchReport form = BatchReport::kText);

}  // namespace ombrelix::run
