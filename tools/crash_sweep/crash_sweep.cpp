/*
 * Cuts a monitor run short at one numbered call after another and checks that no finding gets lost
 * or made up. An uncut run gives the expected findings, and a second, traced one records the calls
 * from which the cut points are picked. For each point a fresh copy of the drive gets the cut run
 * and then two plain runs. Broken expectations are collected in the result, while a failed copy
 * throws. The runs share one scratch folder, so two sweeps must not use the same one at once.
 */
#include "crash_sweep/crash_sweep.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "text_lines.h"

namespace ombrelix::tools::crash_sweep {
namespace {

namespace fs = std::filesystem;

using Findings = std::set<std::string>;

constexpr const char* kHistoryLogs[] = {"w_inilog.txt", "s_inilog.txt", "win_log.txt",
                                        "wsys_log.txt", "reg_log.txt"};

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quoted(const fs::path& path) {
  std::string text = "'";
  // A quote cannot be escaped inside single quotes, so it closes them, adds an escaped one and
  // reopens them: it's becomes 'it'\''s'.
  for (const char c : path.string())
    text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

std::string read_file(const fs::path& file) {
  // A file that cannot be opened reads as empty, so a missing history log counts as one without
  // findings.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int shell(const std::string& line) {
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void copy_drive(const fs::path& from, const fs::path& to) {
  // If the target were still there, cp would put the copy inside it instead of in its place.
  fs::remove_all(to);
  // cp -a keeps what dir shows: the times and the DOS attributes in extended attributes.
  if (shell("cp -a " + quoted(from) + " " + quoted(to)) != 0)
    throw std::runtime_error("cannot copy " + from.string());
}

std::string tracer_line(const SweepRequest& request, const std::string& options) {
  return quoted(request.tracer) + " " + options + " -- ";
}

constexpr int kHung = 124;  // the tracer's status, and timeout's, for a run killed at its limit

// A batch run of the monitor, through the tracer when `traced` is not empty, and otherwise
// killed at the time limit all the same.
Ran run_monitor(const SweepRequest& request, const fs::path& drive, const std::string& traced,
                const std::string& monitor_options = "--batch") {
  const fs::path out = request.scratch / "out";
  const fs::path err = request.scratch / "err";
  // A traced run brings its own limit in the tracer's options. Here timeout follows up with KILL
  // if the run is still there five seconds after the first signal.
  const std::string limited =
      traced.empty() ? "timeout -k 5 " + std::to_string(request.time_limit.count()) + " " : "";
  const std::string line = "OMBRELIX_DRIVE_C=" + quoted(drive) + " " + limited + traced +
                           quoted(request.monitor) + " " + monitor_options + " </dev/null >" +
                           quoted(out) + " 2>" + quoted(err);
  const int status = shell(line);
  // The next run overwrites both files, so they are read at once.
  return {status, read_file(out), read_file(err)};
}

// The cut run: the monitor's batch run, or its own on the tracer's terminal.
Ran run_cut(const SweepRequest& request, const fs::path& drive, const std::string& options) {
  const std::string limit = " --time-limit " + std::to_string(request.time_limit.count());
  if (!request.interactive)
    return run_monitor(request, drive, tracer_line(request, options + limit));
  return run_monitor(request, drive, tracer_line(request, options + limit + " --terminal"), "");
}

using tools::lines_of;

// A finding is every line of a report or log but the headers and end-of-report lines.
Findings findings_in(const std::string& text) {
  // In a set neither the order of the lines nor repeats count, so logs and reports can be merged
  // and compared freely.
  Findings found;
  for (const std::string& line : lines_of(text)) {
    if (!line.empty() && !line.starts_with("************") && line != "end of report")
      found.insert(line);
  }
  return found;
}

fs::path store_of(const fs::path& drive) {
  return drive / "WINDOWS" / "ombrelix";
}

Findings history_findings(const fs::path& drive) {
  Findings found;
  for (const char* log : kHistoryLogs) {
    const Findings in_log = findings_in(read_file(store_of(drive) / log));
    found.insert(in_log.begin(), in_log.end());
  }
  return found;
}

bool temporary_file_left(const fs::path& drive) {
  std::error_code error;
  // With no store folder the constructor sets the error instead of throwing, and the answer is
  // false.
  for (fs::directory_iterator it(store_of(drive), error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with(".ombrelix-"))
      return true;
  }
  return false;
}

// Good for one sweep, as run() moves the result out. It keeps a reference to the request, which
// must outlive it.
class Sweeper {
 public:
  explicit Sweeper(const SweepRequest& request) : request_(request) {}

  SweepResult run() {
    const fs::path copy = request_.scratch / "drive";
    copy_drive(request_.drive, copy);
    const Ran reference = run_monitor(request_, copy, "");
    if (reference.status > 1)
      throw std::runtime_error("the uncut run failed: " + reference.err);
    expected_ = findings_in(reference.out);
    // The first run may have changed the store, so the calls are recorded on a fresh copy, the
    // same state each cut run starts from.
    copy_drive(request_.drive, copy);
    const Ran uncut = run_cut(request_, copy, "--record " + quoted(record()));
    if (uncut.status > 1)
      throw std::runtime_error("the uncut traced run failed (status " +
                               std::to_string(uncut.status) + "): " + uncut.err);
    const std::vector<long> points = cut_points(lines_of(read_file(record())));
    result_.cut_points = static_cast<long>(points.size());
    for (const long point : points)
      cut_at(point, copy);
    return std::move(result_);
  }

  // The record's lines begin with the call's number and name.
  std::vector<long> cut_points(const std::vector<std::string>& calls) {
    result_.calls = static_cast<long>(calls.size());
    std::vector<long> points;
    const long writes =
        static_cast<long>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
          return call.find(" write ") != std::string::npos;
        }));
    // With 1,000 writes and 300 asked for, every third is taken, which makes 334: the division
    // rounds down, so the sample can exceed the number asked for. With zero asked for, every write
    // is a cut point.
    const long every = request_.sampled_writes > 0 && writes > request_.sampled_writes
                           ? writes / request_.sampled_writes
                           : 1;
    long write = 0;
    for (long point = 1; point <= result_.calls; ++point) {
      const bool is_write = calls[point - 1].find(" write ") != std::string::npos;
      // Calls other than writes are all cut points; the counter moves on for writes alone, and the
      // first write is always picked.
      if (!is_write || write++ % every == 0)
        points.push_back(point);
    }
    return points;
  }

 private:
  fs::path record() const { return request_.scratch / "calls"; }

  void fail(long point, const std::string& what) {
    result_.failures.push_back("cut at call " + std::to_string(point) + ": " + what);
  }

  void cut_at(long point, const fs::path& copy) {
    copy_drive(request_.drive, copy);
    const std::string options = "--stop-at " + std::to_string(point) + " --signal " +
                                (request_.signal == 9 ? "KILL" : "TERM");
    if (run_cut(request_, copy, options).status == kHung)
      fail(point, "the cut run hung");
    // Read before the next run, which may add to the same logs: only what the cut run left counts
    // as kept.
    const Findings kept = history_findings(copy);
    const Ran next = run_monitor(request_, copy, "");
    const Ran after = run_monitor(request_, copy, "");
    if (next.status == kHung || after.status == kHung)
      fail(point, "a run after the cut hung");

    if (next.status > 1)
      fail(point,
           "the next run ended with status " + std::to_string(next.status) + ": " + next.err);
    // The run before must have caught up completely, so this one has to exit with 0 and print
    // nothing.
    if (after.status != 0 || !after.out.empty())
      fail(point, "the run after it found changes or trouble (status " +
                      std::to_string(after.status) + "): " + after.err + after.out);
    if (temporary_file_left(copy))
      fail(point, "a temporary file is left in the store folder");
    const Findings reported = findings_in(next.out);
    for (const std::string& finding : expected_) {
      // One of the two places is enough: the logs as the cut left them, or the next run's report.
      if (!kept.contains(finding) && !reported.contains(finding))
        fail(point, "lost: " + finding);
    }
    // The logs are read again to take in what the runs after the cut wrote to them.
    Findings seen = history_findings(copy);
    seen.insert(reported.begin(), reported.end());
    for (const std::string& finding : seen) {
      if (!expected_.contains(finding))
        fail(point, "invented: " + finding);
    }
  }

  const SweepRequest& request_;
  Findings expected_;
  SweepResult result_;
};

}  // namespace

SweepResult sweep(const SweepRequest& request) {
  return Sweeper(request).run();
}

}  // namespace ombrelix::tools::crash_sweep
