#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ombrelix::tools::crash_sweep {

// One system call that changes a file, a folder or what reaches the disk, as a program made
// it: numbered from 1 over all its threads and processes in the order the tracer saw them.
struct FileCall {
  long number = 0;
  std::string name;                // "write", "openat", "rename", "unlink", "mkdir", "fsync", ...
  std::vector<std::string> paths;  // the host paths it names, or its descriptor's file
  long result = 0;                 // its return value; 0 while it has not returned
};

struct TraceRequest {
  std::vector<std::string> command;  // the program and its arguments, run with execvp
  long stop_at = 0;                  // the call at which the signal is sent; 0: none
  int signal = 9;                    // SIGKILL ends the program before the call is made; any
                                     // other signal is sent and the call goes on
  // Runs the program on an 80 x 25 pseudo-terminal of the tracer's own, as a user at a
  // terminal would: its output is read and thrown away, and a space is typed every
  // kKeyInterval, which answers the disclaimer, cuts each pause and turns each report page.
  bool on_terminal = false;
  // The program is killed once it has run this long, and the outcome says it hung; 0: no limit.
  std::chrono::milliseconds time_limit{0};
};

inline constexpr std::chrono::milliseconds kKeyInterval{5};

struct TraceOutcome {
  std::vector<FileCall> calls;
  bool stopped = false;  // the signal was sent
  int exit_status = -1;  // the program's status, or 128 + the signal that ended it
  bool hung = false;     // killed at the time limit
};

// Runs the program under ptrace, following its threads and children, and records each call
// that changes a file system (writes of any kind, an open that creates or truncates, rename,
// unlink, rmdir, mkdir, truncation, fsync and fdatasync); a write to a terminal changes no
// file, and how many the screen takes depends on the keys' timing, so those are left out.
// Throws std::runtime_error when the program cannot be traced.
TraceOutcome trace_file_calls(const TraceRequest& request);

// One line per call: "number name result path...", paths quoted as written.
std::string format_calls(const std::vector<FileCall>& calls);

}  // namespace ombrelix::tools::crash_sweep
