#pragma once

namespace ombrelix::run {

// How a run ended, for the program's exit status.
struct RunOutcome {
  enum class End { kCompleted, kFirstRunSetup, kSetupDeclined, kAborted };
  End end = End::kCompleted;
  int error_number = 0;  // the number that ended an aborted run
};

}  // namespace ombrelix::run
