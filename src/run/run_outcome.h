#pragma once

#include <string>

namespace ombrelix::run {

// How a run ended, for the program's exit status.
struct RunOutcome {
  enum class End { kCompleted, kFirstRunSetup, kSetupDeclined, kAborted };
  End end = End::kCompleted;
  std::string report;  // for an aborted run: the error, what failed and on which file
};

}  // namespace ombrelix::run
