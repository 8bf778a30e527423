// Runs a program under ptrace and numbers the system calls that change files over all its
// threads (strace's when= counts each thread apart, so it cannot say "the 40th call of the
// run"); can send a signal at the N-th, and writes the calls it saw to a file.
//
//   ombrelix-crash-sweep [--stop-at N] [--signal KILL|TERM] [--record FILE] [--terminal]
//                        [--time-limit SECONDS] -- PROGRAM ARG...
//
// Ends with the program's exit status, or 128 + the signal that ended it; 124 when it was
// killed at the time limit (it hung); 125 when the program could not be traced. With
// --terminal the program runs on an 80 x 25 pseudo-terminal of the tool's own that types a
// space every 5 ms and throws the screen away.
//
//   ombrelix-crash-sweep --sweep DRIVE [--signal KILL|TERM] [--sample-writes N]
//                        [--interactive]
//
// cuts an `ombrelix --batch` (the one beside this program) on copies of DRIVE at each of its
// file-changing calls, as the tests do on a small drive (crash_sweep/crash_sweep.h), and
// prints the cut points and every broken promise; ends with 0 when there is none. With
// --sample-writes, only N of the writes are cut at (and every other call): for the large
// drive, whose run writes each of its thousands of records apart. With --interactive the run
// cut is the monitor's own on a terminal, as with --terminal.
#include <stdlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "crash_sweep/crash_sweep.h"
#include "crash_sweep/file_call_tracer.h"

namespace {

namespace sweep = ombrelix::tools::crash_sweep;

constexpr int kHung = 124;
constexpr int kCannotTrace = 125;

int usage() {
  std::cerr << "usage: ombrelix-crash-sweep [--stop-at N] [--signal KILL|TERM] [--record FILE] "
               "[--terminal] [--time-limit SECONDS] -- PROGRAM [ARG...]\n"
               "       ombrelix-crash-sweep --sweep DRIVE [--signal KILL|TERM] "
               "[--sample-writes N] [--interactive]\n";
  return kCannotTrace;
}

int sweep_drive(const std::string& drive, int signal, long sampled_writes, bool interactive) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::string scratch = (std::filesystem::temp_directory_path() / "ombrelix-sweep-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr)
    return kCannotTrace;
  sweep::SweepRequest request{
      drive, scratch, self.parent_path() / "ombrelix", self, signal, sampled_writes, interactive};
  const sweep::SweepResult result = sweep::sweep(request);
  std::filesystem::remove_all(scratch);
  std::cout << result.calls << " file-changing calls, " << result.cut_points << " cut points, "
            << result.failures.size() << " failures\n";
  for (const std::string& failure : result.failures)
    std::cout << failure << '\n';
  return result.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  sweep::TraceRequest request;
  std::string record;
  std::string drive;
  long sampled_writes = 0;
  bool interactive = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--")
      break;
    if (argument == "--terminal" || argument == "--interactive") {
      request.on_terminal = interactive = true;
      continue;
    }
    if (i + 1 >= argc)
      return usage();
    const std::string_view value = argv[++i];
    if (argument == "--stop-at") {
      request.stop_at = std::atol(argv[i]);
    } else if (argument == "--signal" && (value == "KILL" || value == "TERM")) {
      request.signal = value == "KILL" ? SIGKILL : SIGTERM;
    } else if (argument == "--record") {
      record = value;
    } else if (argument == "--sweep") {
      drive = value;
    } else if (argument == "--time-limit") {
      request.time_limit = std::chrono::seconds(std::atol(argv[i]));
    } else if (argument == "--sample-writes") {
      sampled_writes = std::atol(argv[i]);
    } else {
      return usage();
    }
  }
  try {
    if (!drive.empty())
      return sweep_drive(drive, request.signal, sampled_writes, interactive);
  } catch (const std::exception& failure) {
    std::cerr << "ombrelix-crash-sweep: " << failure.what() << '\n';
    return kCannotTrace;
  }
  if (i + 1 >= argc)
    return usage();
  request.command.assign(argv + i + 1, argv + argc);
  try {
    const sweep::TraceOutcome outcome = sweep::trace_file_calls(request);
    if (!record.empty())
      std::ofstream(record) << sweep::format_calls(outcome.calls);
    if (outcome.hung) {
      std::cerr << "ombrelix-crash-sweep: hung: killed after " << request.time_limit.count()
                << " ms\n";
      return kHung;
    }
    return outcome.exit_status;
  } catch (const std::exception& failure) {
    std::cerr << "ombrelix-crash-sweep: " << failure.what() << '\n';
  }
  return kCannotTrace;
}
