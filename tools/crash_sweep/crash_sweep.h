#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ombrelix::tools::crash_sweep {

// The run cut is the one the drive's state calls for: the first-run setup on a drive without a
// store folder, a later run on a drive set up before.
struct SweepRequest {
  std::filesystem::path drive;    // drive C: as the cut run finds it; copied for each cut
  std::filesystem::path scratch;  // an empty folder for the copies and the outputs
  std::filesystem::path monitor;  // build/ombrelix
  std::filesystem::path tracer;   // build/ombrelix-crash-sweep
  int signal = 9;
  // 0: cut at every call. Otherwise at every call but the writes, and at this many writes
  // spread over the run: a run with thousands of findings writes each record apart.
  long sampled_writes = 0;
  // Cuts the monitor's own run on a terminal (the tracer's, which types a key every 5 ms)
  // instead of a --batch run; the runs after the cut are batch runs either way.
  bool interactive = false;
  // Any run that takes longer is killed and counts as hung.
  std::chrono::seconds time_limit{60};
};

struct SweepResult {
  long calls = 0;                     // file-changing calls of the uncut run
  long cut_points = 0;                // the calls cut at
  std::vector<std::string> failures;  // one line per broken promise, with its cut point
};

// Runs the monitor (--batch) once uncut for reference, then once cut by the signal at each of
// its file-changing calls, each time on a fresh copy of the drive, and after each cut starts
// it twice more. Holds each cut to: no run hung, no later run stuck or in trouble, the second one
// finding nothing; every finding of the uncut run in the history logs the cut run left or reported
// by the next run; no finding the uncut run does not have; no temporary file left.
SweepResult sweep(const SweepRequest& request);

}  // namespace ombrelix::tools::crash_sweep
