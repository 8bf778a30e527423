#pragma once

#include <string_view>

#include "detect/baseline_search.h"
#include "run/run_state.h"

namespace ombrelix::run {

// One scan's comparison, given the files already open as the comparisons expect them.
using Comparison = void (*)(RunState& state, detect::BaselineSearch& baseline);

// Opens the current copy as file 1 and the baseline as file 2, runs `compare` with the logs
// kept open between records, and closes both files; leaves colour 0 on 0 and the progress bar
// wiped; then tells the run's snapshot listener, when it has one.
void compare_snapshot(RunState& state, detect::ChangeArea area, std::string_view current_copy,
                      std::string_view baseline, Comparison compare);

}  // namespace ombrelix::run
