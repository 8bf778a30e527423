// Whole runs on the large drive (tools/demo_drive/large_drive.h) after its install, side by side
// with GNU diff on the two registry exports, in the same benchmark run:
//
//   BM_GnuDiffOfTheExports     diff old.reg new.reg, the yardstick of the goals
//   BM_SecondBatchRun          build/ombrelix --batch on the installed drive (a child process;
//                              peak_MB is its high-water mark of resident memory)
//   BM_FirstBatchRun           the same on the drive without a store folder (first-run setup)
//   BM_SecondBatchRunChangeList
//                              build/ombrelix --batch --json: the second run with the complete
//                              change list on standard output instead of the report
//   BM_SecondRunPhases         the second run in this process, split by its command lines:
//                              each snapshot, each comparison with its records, the export, the
//                              report, the cleanup and the baseline refresh (ms counters)
//   BM_RegistryRecords         the 10,605 changed-line records of the registry scan alone
//   BM_RegistryChangeList      the registry's part of the change list alone: both exports
//                              read again, the diff, and its JSON lines (ms counters)
//   BM_InteractiveRun          the second run on a terminal (a pseudo-terminal read as fast
//                              as it comes), pauses and report pages answered at once: its
//                              time, and the bytes written before the first report page
//   BM_Goals                   the goals as ratios of the figures above (run it last, as the
//                              default order does)
//
// The drive is built once, in a private temporary folder; before each run the store folder is
// put back as the first run left it, outside the timed part.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "console/change_list_json.h"
#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "detect/registry_changes.h"
#include "detect/snapshot_text.h"
#include "logs/log_records.h"
#include "platform/batch_device.h"
#include "platform/command/interpreter.h"
#include "platform/files_kept_open.h"
#include "platform/services.h"
#include "platform/terminal/terminal_device.h"
#include "run/batch_run.h"
#include "run/run_sequence.h"
#include "scratch_drive.h"
#include "store/store_paths.h"

extern char** environ;

namespace ombrelix::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Keeps nothing of what is written.
class NullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return c; }
};

// The drive, built once per benchmark run: the installed drive, the store folder as the
// first run left it (before the install), and the two registry exports.
class LargeDrive {
 public:
  static LargeDrive& get() {
    static LargeDrive drive;
    return drive;
  }

  const fs::path& root() const { return root_; }
  fs::path store() const { return root_ / "WINDOWS" / "ombrelix"; }
  const fs::path& old_export() const { return old_export_; }
  const fs::path& new_export() const { return new_export_; }

  // Puts the store folder back as the first run left it.
  void restore_store() const {
    remove_store();
    fs::copy(saved_store_, store(), fs::copy_options::recursive);
  }
  void remove_store() const { fs::remove_all(store()); }

 private:
  LargeDrive() {
    root_ = folder_ / "drive";
    saved_store_ = folder_ / "store";
    old_export_ = folder_ / "old.reg";
    new_export_ = folder_ / "new.reg";
    // Built by a child process, so that building it leaves no high-water mark of memory here:
    // a program started from this process inherits that mark as its own.
    const pid_t child = ::fork();
    if (child == 0) {
      build();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(new_export_))
      throw std::runtime_error("the large drive could not be built");
  }

  void build() const {
    tools::demo_drive::DemoDriveOptions options = tools::demo_drive::windows98();
    options.large = true;
    tools::demo_drive::make_demo_drive(root_, options);
    run_batch_here();
    fs::copy(store(), saved_store_, fs::copy_options::recursive);
    fs::copy_file(store() / "reg.txt", old_export_);
    tools::demo_drive::install_demo_application(root_, options);
    // The export of the installed drive, as the second run rotates it into the baseline.
    run_batch_here();
    fs::copy_file(store() / "reg.txt", new_export_);
    restore_store();
  }

  void run_batch_here() const {
    platform::BatchDevice device;
    platform::Drive drive(root_);
    platform::command::Interpreter interpreter(drive);
    platform::Services services(device, drive, interpreter);
    NullBuffer nothing;
    std::ostream report(&nothing);
    std::ostringstream messages;
    run::run_batch(services, report, messages);
  }

  platform::TempFolder folder_;
  fs::path root_;
  fs::path saved_store_;
  fs::path old_export_;
  fs::path new_export_;
};

// The figures the goals are computed from, best of the iterations.
std::map<std::string, double>& figures() {
  static std::map<std::string, double> kept;
  return kept;
}

void keep_best(const std::string& name, double value) {
  auto [it, inserted] = figures().try_emplace(name, value);
  if (!inserted)
    it->second = std::min(it->second, value);
}

struct ChildRun {
  double seconds = 0;
  double peak_megabytes = 0;
  int status = -1;
};

// Runs a program with standard input, output and error on /dev/null (no terminal), and
// `drive` as OMBRELIX_DRIVE_C.
ChildRun run_child(const std::vector<std::string>& arguments, const fs::path& drive) {
  std::vector<std::string> environment = {"OMBRELIX_DRIVE_C=" + drive.string(), "LC_ALL=C"};
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ChildRun run;
  // The child's high-water mark starts from this process's, which is brought down to what
  // this process holds now.
  reset_peak_memory();
  const auto start = Clock::now();
  pid_t child = -1;
  if (::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  run.seconds = seconds_since(start);
  posix_spawn_file_actions_destroy(&actions);
  run.peak_megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string program(const char* name) {
  return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

void BM_GnuDiffOfTheExports(benchmark::State& state) {
  const LargeDrive& drive = LargeDrive::get();
  for (auto _ : state) {
    const ChildRun run =
        run_child({"diff", drive.old_export().string(), drive.new_export().string()}, {});
    if (run.status != 1)
      state.SkipWithError("diff did not find the differences");
    state.SetIterationTime(run.seconds);
    keep_best("diff_s", run.seconds);
  }
  state.counters["export_MB"] = static_cast<double>(fs::file_size(drive.new_export())) / 1e6;
}
BENCHMARK(BM_GnuDiffOfTheExports)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

enum class StoreBefore { kNone, kFirstRuns };

void measure_batch_run(benchmark::State& state, StoreBefore store, const std::string& figure,
                       const std::vector<std::string>& switches = {"--batch"}) {
  const LargeDrive& drive = LargeDrive::get();
  const std::string monitor = program("ombrelix");
  double peak = 0;
  for (auto _ : state) {
    if (store == StoreBefore::kNone) {
      drive.remove_store();
    } else {
      drive.restore_store();
    }
    std::vector<std::string> line = {monitor};
    line.insert(line.end(), switches.begin(), switches.end());
    const ChildRun run = run_child(line, drive.root());
    if (run.status != (store == StoreBefore::kNone ? 0 : 1))
      state.SkipWithError("the run did not end as expected");
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peak_megabytes);
    keep_best(figure + "_s", run.seconds);
  }
  state.counters["peak_MB"] = peak;
  keep_best(figure + "_peak_MB", peak);
  drive.restore_store();
}

void BM_SecondBatchRun(benchmark::State& state) {
  measure_batch_run(state, StoreBefore::kFirstRuns, "second_run");
}
BENCHMARK(BM_SecondBatchRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same second run with the change list: its cost is what it adds to BM_SecondBatchRun.
void BM_SecondBatchRunChangeList(benchmark::State& state) {
  measure_batch_run(state, StoreBefore::kFirstRuns, "change_list_run", {"--batch", "--json"});
}
BENCHMARK(BM_SecondBatchRunChangeList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_FirstBatchRun(benchmark::State& state) {
  measure_batch_run(state, StoreBefore::kNone, "first_run");
}
BENCHMARK(BM_FirstBatchRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The interpreter, timing each command line and the stretch after it up to the next one.
class TimingRunner : public platform::CommandRunner {
 public:
  explicit TimingRunner(platform::CommandRunner& inner) : inner_(inner) {}

  void run(std::string_view command_line, const platform::LineSink& screen) override {
    close_gap();
    const auto start = Clock::now();
    inner_.run(command_line, screen);
    phases_[command_phase(command_line)] += seconds_since(start);
    gap_ = gap_phase(command_line);
    gap_start_ = Clock::now();
  }
  // Ends the stretch after the last command.
  void close_gap() {
    if (gap_)
      phases_[*gap_] += seconds_since(gap_start_);
    gap_.reset();
  }
  const std::map<std::string, double>& phases() const { return phases_; }

 private:
  static std::string command_phase(std::string_view line) {
    if (line == store::kRegistryExport)
      return "export";
    for (const std::string_view refresh : store::kBaselineRefresh) {
      if (line == refresh)
        return "refresh";
    }
    for (const std::string_view cleanup : store::kRunCleanup) {
      if (line == cleanup)
        return "cleanup";
    }
    if (line == store::kWindowsSnapshot || line == store::kSystemSnapshot)
      return "listings";
    return "other_commands";
  }
  // What runs between a command and the next one: the comparison after its snapshot.
  static std::optional<std::string> gap_phase(std::string_view line) {
    if (line == store::kWinIniSnapshot)
      return "win_ini_scan";
    if (line == store::kSystemIniSnapshot)
      return "system_ini_scan";
    if (line == store::kWindowsSnapshot)
      return "windows_scan";
    if (line == store::kSystemSnapshot)
      return "system_scan";
    if (line == store::kRegistryExport)
      return "registry_scan";
    if (line == store::kRotateRegistryBaseline)
      return "report";
    return "between_commands";
  }

  platform::CommandRunner& inner_;
  std::map<std::string, double> phases_;
  std::optional<std::string> gap_;
  Clock::time_point gap_start_;
};

void BM_SecondRunPhases(benchmark::State& state) {
  const LargeDrive& drive = LargeDrive::get();
  std::map<std::string, double> best;
  for (auto _ : state) {
    state.PauseTiming();
    drive.restore_store();
    platform::BatchDevice device;
    platform::Drive drive_c(drive.root());
    platform::command::Interpreter interpreter(drive_c);
    TimingRunner timing(interpreter);
    platform::Services services(device, drive_c, timing);
    NullBuffer nothing;
    std::ostream report(&nothing);
    std::ostringstream messages;
    state.ResumeTiming();
    const auto start = Clock::now();
    const int status = run::run_batch(services, report, messages);
    timing.close_gap();
    const double whole = seconds_since(start);
    if (status != run::kChangesFound)
      state.SkipWithError("the run did not find the install");
    for (const auto& [phase, seconds] : timing.phases()) {
      auto [it, inserted] = best.try_emplace(phase, seconds);
      if (!inserted)
        it->second = std::min(it->second, seconds);
    }
    keep_best("phases_whole_s", whole);
  }
  for (const auto& [phase, seconds] : best) {
    state.counters[phase + "_ms"] = seconds * 1e3;
    keep_best(phase + "_s", seconds);
  }
  drive.restore_store();
}
BENCHMARK(BM_SecondRunPhases)->Unit(benchmark::kMillisecond)->Iterations(5);

// The registry's share of the change list on the large drive's two exports, in its three
// steps. No line is marked reported: the comparison's own work is not part of it.
void BM_RegistryChangeList(benchmark::State& state) {
  const LargeDrive& drive = LargeDrive::get();
  const ScratchDrive scratch;
  fs::copy_file(drive.old_export(), scratch.store() / "reg.txt");
  fs::copy_file(drive.new_export(), scratch.store() / "reg.now");
  platform::BatchDevice device;
  platform::Drive drive_c(scratch.root());
  NoCommands runner;
  platform::Services services(device, drive_c, runner);
  std::map<std::string, double> best;
  const auto keep = [&](const std::string& step, Clock::time_point start) {
    const double seconds = seconds_since(start);
    auto [it, inserted] = best.try_emplace(step, seconds);
    if (!inserted)
      it->second = std::min(it->second, seconds);
  };
  std::size_t changes = 0;
  reset_peak_memory();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const detect::SnapshotText baseline =
        detect::SnapshotText::read(services, store::kRegistryBaseline, 2);
    const detect::SnapshotText current =
        detect::SnapshotText::read(services, store::kRegistryCurrent, 1);
    keep("read", start);
    const Clock::time_point diff_start = Clock::now();
    const std::vector<detect::Change> found =
        detect::registry_changes(baseline, current, detect::ReportedLines{});
    keep("diff", diff_start);
    const Clock::time_point json_start = Clock::now();
    std::string lines;
    for (const detect::Change& change : found) {
      lines += console::change_json(detect::ChangeArea::kRegistry, change);
      lines += '\n';
    }
    benchmark::DoNotOptimize(lines.data());
    keep("json", json_start);
    keep("whole", start);
    changes = found.size();
  }
  for (const auto& [step, seconds] : best)
    state.counters[step + "_ms"] = seconds * 1e3;
  state.counters["changes"] = static_cast<double>(changes);
  state.counters["peak_rss_MB"] = peak_memory_megabytes();
}
BENCHMARK(BM_RegistryChangeList)->Unit(benchmark::kMillisecond)->Iterations(5);

// As many changed-line records as the registry scan writes, into its two logs.
void BM_RegistryRecords(benchmark::State& state) {
  const LargeDrive& drive = LargeDrive::get();
  constexpr int kRecords = 10'605;
  const std::string line = "\"Name0\"=\"C:\\\\WINDOWS\\\\SYSTEM\\\\updated12345.dll\"";
  for (auto _ : state) {
    state.PauseTiming();
    drive.restore_store();
    platform::BatchDevice device;
    platform::Drive drive_c(drive.root());
    platform::command::Interpreter interpreter(drive_c);
    platform::Services services(device, drive_c, interpreter);
    state.ResumeTiming();
    {
      // As the scans write them: the logs kept open between records.
      const platform::FilesKeptOpen logs_between_records(services);
      for (int i = 0; i < kRecords; ++i)
        logs::write_changed_line(services, logs::kRegistryLogs, line);
    }
    services.close_all();
  }
  state.counters["records"] = kRecords;
  drive.restore_store();
}
BENCHMARK(BM_RegistryRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// The terminal's other side: reads everything as it comes and counts it.
class TerminalReader {
 public:
  TerminalReader() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&controller_, &terminal_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty failed");
    reader_ = std::thread([this] { read_all(); });
  }
  ~TerminalReader() {
    stop_ = true;
    reader_.join();
    ::close(terminal_);
    ::close(controller_);
  }
  int terminal_fd() const { return terminal_; }
  // Waits until the terminal has passed on all it was given, then the count.
  std::size_t bytes_read() const {
    ::tcdrain(terminal_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(200);
    std::size_t last = bytes_;
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (bytes_ == last)
        break;
      last = bytes_;
    } while (Clock::now() < deadline);
    return bytes_;
  }

 private:
  void read_all() {
    char chunk[65536];
    while (!stop_) {
      pollfd watched{controller_, POLLIN, 0};
      if (::poll(&watched, 1, 10) <= 0)
        continue;
      const ssize_t count = ::read(controller_, chunk, sizeof chunk);
      if (count > 0)
        bytes_ += static_cast<std::size_t>(count);
    }
  }

  int controller_ = -1;
  int terminal_ = -1;
  std::atomic<std::size_t> bytes_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// The terminal device with its waits taken out: pauses end at once and every key pause of the
// report is answered at once. The first key asked for is the first report page's.
class NoWaits : public platform::Device {
 public:
  NoWaits(platform::Device& inner, std::function<void()> first_page)
      : inner_(inner), first_page_(std::move(first_page)) {}
  void present(const platform::ScreenModel& screen, bool urgent) override {
    inner_.present(screen, urgent);
  }
  std::optional<platform::Key> take_key() override {
    if (first_page_) {
      first_page_();
      first_page_ = nullptr;
    }
    return platform::Key::character_key(' ');
  }
  void idle() override {}
  void wait_for_key() override {}
  void pause(int) override {}
  platform::LocalTime now() override { return inner_.now(); }
  void bell() override { inner_.bell(); }

 private:
  platform::Device& inner_;
  std::function<void()> first_page_;
};

void BM_InteractiveRun(benchmark::State& state) {
  const LargeDrive& drive = LargeDrive::get();
  double to_first_page = 0;
  double bytes_before_page = 0;
  double bytes_whole = 0;
  for (auto _ : state) {
    state.PauseTiming();
    drive.restore_store();
    TerminalReader reader;
    std::optional<Clock::time_point> page_shown;
    double counting = 0;  // the time taken to count, not the run's
    std::size_t before_page = 0;
    Clock::time_point start;
    {
      platform::terminal::TerminalDevice terminal(reader.terminal_fd(), reader.terminal_fd(),
                                                  platform::terminal::GlyphSet::kUtf8);
      NoWaits device(terminal, [&] {
        page_shown = Clock::now();
        before_page = reader.bytes_read();
        counting = seconds_since(*page_shown);
      });
      platform::Drive drive_c(drive.root());
      platform::command::Interpreter interpreter(drive_c);
      platform::Services services(device, drive_c, interpreter);
      state.ResumeTiming();
      start = Clock::now();
      run::run_program(services);
      services.close_all();
      terminal.finish();
      state.PauseTiming();
    }
    const double whole = seconds_since(start) - counting;
    if (!page_shown) {
      state.SkipWithError("no report page was shown");
      break;
    }
    to_first_page = std::chrono::duration<double>(*page_shown - start).count();
    bytes_before_page = static_cast<double>(before_page);
    bytes_whole = static_cast<double>(reader.bytes_read());
    keep_best("interactive_s", whole);
    keep_best("interactive_to_first_page_s", to_first_page);
    keep_best("terminal_MB_before_first_page", bytes_before_page / 1e6);
    state.SetIterationTime(whole);
    state.ResumeTiming();
  }
  state.counters["to_first_page_ms"] = to_first_page * 1e3;
  state.counters["terminal_MB_before_first_page"] = bytes_before_page / 1e6;
  state.counters["terminal_MB_whole_run"] = bytes_whole / 1e6;
  drive.restore_store();
}
BENCHMARK(BM_InteractiveRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Each goal as a ratio (or a figure) and whether it is met: 1 met, 0 missed.
void BM_Goals(benchmark::State& state) {
  for (auto _ : state) {
  }
  const auto& kept = figures();
  const auto figure = [&](const char* name) -> std::optional<double> {
    const auto it = kept.find(name);
    if (it == kept.end())
      return std::nullopt;
    return it->second;
  };
  const auto report = [&](const std::string& name, std::optional<double> value, double limit) {
    if (!value)
      return;
    state.counters[name] = *value;
    state.counters[name + "_met"] = *value <= limit ? 1 : 0;
  };
  // The best figures themselves, in milliseconds, beside the ratios made of them.
  for (const char* name :
       {"diff", "second_run", "change_list_run", "first_run", "registry_scan", "export"}) {
    if (const std::optional<double> seconds = figure((std::string(name) + "_s").c_str()))
      state.counters[std::string(name) + "_ms"] = *seconds * 1e3;
  }
  const std::optional<double> diff = figure("diff_s");
  const auto over_diff = [&](const char* name) -> std::optional<double> {
    const std::optional<double> value = figure(name);
    if (!value || !diff)
      return std::nullopt;
    return *value / *diff;
  };
  report("second_run_per_diff", over_diff("second_run_s"), 2.0);
  report("registry_scan_per_diff", over_diff("registry_scan_s"), 1.0);
  report("export_per_diff", over_diff("export_s"), 0.5);
  // What the change list adds to the second run, best against best.
  const std::optional<double> listed = figure("change_list_run_s");
  const std::optional<double> plain = figure("second_run_s");
  if (listed && plain && diff)
    report("change_list_cost_per_diff", (*listed - *plain) / *diff, 1.0);
  report("change_list_peak_MB", figure("change_list_run_peak_MB"), 64);
  report("peak_MB", figure("second_run_peak_MB"), 64);
  report("first_run_peak_MB", figure("first_run_peak_MB"), 64);
  report("interactive_s", figure("interactive_s"), 1.0);
  report("terminal_MB_before_first_page", figure("terminal_MB_before_first_page"), 1.0);
  const std::optional<double> first = figure("first_run_s");
  const std::optional<double> second = figure("second_run_s");
  if (first && second)
    report("first_per_second_run", *first / *second, 1.5);
}
BENCHMARK(BM_Goals)->Iterations(1);

}  // namespace
}  // namespace ombrelix::bench
