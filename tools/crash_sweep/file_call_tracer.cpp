/*
 * Starts a program as a traced child and turns its system-call stops into a numbered list of file
 * changes, sending a signal at a chosen number. run() forks, waits for the child's first stop,
 * sets the ptrace options and hands over to follow(), which waits for any tracee and passes its
 * stops to on_stop(). A watched call is recorded at its entry stop and gets its result at its exit
 * stop, with pending_ joining the two per thread. The same loop serves the terminal and the time
 * limit, which works because Ticker's alarm interrupts the wait.
 */
#include "crash_sweep/file_call_tracer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "crash_sweep/typing_terminal.h"

namespace ombrelix::tools::crash_sweep {
namespace {

// The kernel's struct ptrace_syscall_info, which the C library's headers do not give.
struct SyscallInfo {
  // The kernel fills this struct by layout, so field order and widths must stay as they are; op
  // tells which union member holds.
  std::uint8_t op;
  std::uint8_t pad[3];
  std::uint32_t arch;
  std::uint64_t instruction_pointer;
  std::uint64_t stack_pointer;
  union {
    struct {
      std::uint64_t nr;
      std::uint64_t args[6];
    } entry;
    struct {
      std::int64_t rval;
      std::uint8_t is_error;
    } exit;
    struct {
      std::uint64_t nr;
      std::uint64_t args[6];
      std::uint32_t ret_data;
    } seccomp;
  };
};
constexpr std::uint8_t kEntry = 1;
constexpr std::uint8_t kExit = 2;
// PTRACE_O_TRACESYSGOOD sets bit 7 in the stop signal of a system call: SIGTRAP is 5, so these
// stops read 133 and stay apart from a real SIGTRAP.
constexpr int kSyscallStop = SIGTRAP | 0x80;
// How often the clock is looked at for the time limit when there is no terminal to serve.
constexpr std::chrono::milliseconds kClockInterval{100};

// How a call names what it changes.
enum class Names { kFd, kPath, kAtPath, kTwoPaths, kTwoAtPaths };

struct Watched {
  long number;
  const char* name;
  Names names;
  int flags_argument;  // the argument holding open flags; -1: the call always changes a file
};

constexpr Watched kWatched[] = {
    {SYS_write, "write", Names::kFd, -1},
    {SYS_pwrite64, "pwrite64", Names::kFd, -1},
    {SYS_writev, "writev", Names::kFd, -1},
    {SYS_pwritev, "pwritev", Names::kFd, -1},
    {SYS_pwritev2, "pwritev2", Names::kFd, -1},
    {SYS_open, "open", Names::kPath, 1},
    {SYS_openat, "openat", Names::kAtPath, 2},
    {SYS_creat, "creat", Names::kPath, -1},
    {SYS_rename, "rename", Names::kTwoPaths, -1},
    {SYS_renameat, "renameat", Names::kTwoAtPaths, -1},
    {SYS_renameat2, "renameat2", Names::kTwoAtPaths, -1},
    {SYS_unlink, "unlink", Names::kPath, -1},
    {SYS_unlinkat, "unlinkat", Names::kAtPath, -1},
    {SYS_rmdir, "rmdir", Names::kPath, -1},
    {SYS_mkdir, "mkdir", Names::kPath, -1},
    {SYS_mkdirat, "mkdirat", Names::kAtPath, -1},
    {SYS_truncate, "truncate", Names::kPath, -1},
    {SYS_ftruncate, "ftruncate", Names::kFd, -1},
    {SYS_fallocate, "fallocate", Names::kFd, -1},
    {SYS_fsync, "fsync", Names::kFd, -1},
    {SYS_fdatasync, "fdatasync", Names::kFd, -1},
};

// Finds the table row for a call, or null when it is to go unrecorded. An open counts only with
// O_CREAT or O_TRUNC: openat with O_WRONLY alone gives null, while later writes through its
// descriptor are still matched.
const Watched* watched(std::uint64_t number, const std::uint64_t* args) {
  for (const Watched& call : kWatched) {
    if (static_cast<std::uint64_t>(call.number) != number)
      continue;
    if (call.flags_argument >= 0 && (args[call.flags_argument] & (O_CREAT | O_TRUNC)) == 0)
      return nullptr;
    return &call;
  }
  return nullptr;
}

// Reads a /proc link of the thread, such as cwd or fd/3. The result is empty when the link cannot
// be read, as for a descriptor that is not open.
std::string link_of(pid_t tid, const std::string& what) {
  std::array<char, PATH_MAX> target{};
  const std::string link = "/proc/" + std::to_string(tid) + "/" + what;
  const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
  return length < 0 ? std::string() : std::string(target.data(), static_cast<std::size_t>(length));
}

// Copies a zero-terminated string out of the tracee's memory; an unreadable address ends it early,
// with what was read so far.
std::string text_at(pid_t tid, std::uint64_t address) {
  std::string text;
  constexpr std::size_t kPage = 4096;
  while (text.size() < PATH_MAX) {
    std::array<char, kPage> chunk{};
    // Each read stops at a page boundary, since the next page may not be mapped although the
    // string ends before it. An address ending in 0xFF0 gives 16 bytes first, then whole pages.
    const std::size_t room = kPage - (address % kPage);
    iovec local{chunk.data(), room};
    iovec remote{reinterpret_cast<void*>(address), room};
    const ssize_t got = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
    if (got <= 0)
      break;
    const std::string_view part(chunk.data(), static_cast<std::size_t>(got));
    const std::size_t end = part.find('\0');
    text.append(part.substr(0, end));
    if (end != std::string_view::npos)
      break;
    address += static_cast<std::uint64_t>(got);
  }
  return text;
}

// Makes a path absolute by putting the folder's path before it, without resolving "..". It must
// run while the tracee is stopped in the call, before its folder or descriptors can change.
std::string path_at(pid_t tid, long folder_fd, std::uint64_t address) {
  const std::string path = text_at(tid, address);
  if (path.starts_with('/'))
    return path;
  const std::string folder =
      folder_fd == AT_FDCWD ? link_of(tid, "cwd") : link_of(tid, "fd/" + std::to_string(folder_fd));
  return folder + "/" + path;
}

std::vector<std::string> names_of(pid_t tid, const Watched& call, const std::uint64_t* args) {
  // Registers are 64 bits wide but a descriptor is an int: the cast makes AT_FDCWD negative again
  // when the upper half was left zero.
  const auto at = [&](int fd_argument, int path_argument) {
    return path_at(tid, static_cast<int>(args[fd_argument]), args[path_argument]);
  };
  switch (call.names) {
    case Names::kFd:
      return {link_of(tid, "fd/" + std::to_string(static_cast<int>(args[0])))};
    case Names::kPath:
      return {path_at(tid, AT_FDCWD, args[0])};
    case Names::kAtPath:
      return {at(0, 1)};
    case Names::kTwoPaths:
      return {path_at(tid, AT_FDCWD, args[0]), path_at(tid, AT_FDCWD, args[1])};
    case Names::kTwoAtPaths:
      return {at(0, 1), at(2, 3)};
  }
  return {};
}

bool on_terminal(const std::string& file) {
  return file.starts_with("/dev/pts/") || file.starts_with("/dev/tty");
}

// A tick interrupts the tracer's wait for its tracees, so that it serves the terminal and
// watches the clock while they run; the handler has nothing to do but be there.
void on_tick(int) {}

class Ticker {
 public:
  explicit Ticker(std::chrono::milliseconds interval) {
    struct sigaction tick {};
    tick.sa_handler = on_tick;  // without SA_RESTART: the wait ends with EINTR
    ::sigaction(SIGALRM, &tick, &before_);
    // The interval goes into the microseconds field alone, which must stay below 1,000,000: 5 ms
    // gives 5000, and an interval of a second or more would not fit.
    const auto microseconds = std::chrono::microseconds(interval).count();
    itimerval every{{0, microseconds}, {0, microseconds}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
  }
  // The timer goes off before the old handler returns; in the other order a late SIGALRM could
  // meet the default action and end the tracer.
  ~Ticker() {
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before_, nullptr);
  }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

 private:
  struct sigaction before_ {};
};

// Runs in the forked child and never returns. The SIGSTOP holds it until the parent has set its
// options, so tracing is in place before the exec; a failed exec shows up as exit status 127.
[[noreturn]] void run_traced(const std::vector<std::string>& command,
                             const TypingTerminal* terminal) {
  std::vector<char*> argv;
  for (const std::string& argument : command)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (terminal != nullptr)
    terminal->become_childs_terminal();
  ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  ::raise(SIGSTOP);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Takes the status of an ended process only: an exit gives its code, death by SIGKILL gives 128 +
// 9 = 137.
int status_of(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

class Tracer {
 public:
  explicit Tracer(const TraceRequest& request) : request_(request) {}

  TraceOutcome run() {
    if (request_.command.empty())
      throw std::runtime_error("no program to run");
    // The terminal is opened before the fork so that the child inherits its side of it.
    if (request_.on_terminal)
      terminal_ = std::make_unique<TypingTerminal>(kKeyInterval);
    leader_ = ::fork();
    if (leader_ < 0)
      throw std::runtime_error("fork failed");
    if (leader_ == 0)
      run_traced(request_.command, terminal_.get());
    // While the parent held this side open, reading the controller would not report that the
    // program had let go of the terminal.
    if (terminal_)
      terminal_->leave_to_child();
    int status = 0;
    if (::waitpid(leader_, &status, 0) != leader_ || !WIFSTOPPED(status))
      throw std::runtime_error("the program could not be traced");
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                         PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
    ::ptrace(PTRACE_SETOPTIONS, leader_, nullptr, reinterpret_cast<void*>(options));
    ::ptrace(PTRACE_SYSCALL, leader_, nullptr, nullptr);
    if (request_.time_limit.count() > 0)
      deadline_ = Clock::now() + request_.time_limit;
    if (terminal_ || deadline_) {
      const Ticker ticker(terminal_ ? kKeyInterval : kClockInterval);
      follow();
    } else {
      follow();
    }
    return std::move(outcome_);
  }

 private:
  using Clock = TypingTerminal::Clock;

  // Handles stops until waitpid finds no child left, so the trace outlasts the leader if other
  // tracees still run. __WALL makes the wait cover threads as well as processes.
  void follow() {
    for (;;) {
      int status = 0;
      const pid_t tid = ::waitpid(-1, &status, __WALL);
      if (tid < 0 && errno != EINTR)
        return;  // no tracee is left
      if (tid > 0)
        on_stop(tid, status);
      // A tracee that keeps stopping leaves no wait to interrupt: the clock says when.
      if (Clock::now() >= next_service_) {
        kill_when_late();
        if (terminal_)
          terminal_->serve();
        next_service_ = Clock::now() + kKeyInterval;
      }
    }
  }

  // Sorts a stop by its cause and lets the tracee run on to its next system-call stop; without
  // that restart it would stay stopped for good. An ended tracee has nothing to restart.
  void on_stop(pid_t tid, int status) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (tid == leader_)
        outcome_.exit_status = status_of(status);
      return;
    }
    int deliver = 0;
    const int stop = WSTOPSIG(status);
    if (stop == kSyscallStop) {
      on_syscall_stop(tid);
    } else if (status >> 16 != 0) {
      // A clone, fork or exec: nothing to deliver.
    } else if (stop != SIGSTOP || !new_tracees_.insert_or_assign(tid, true).second) {
      // A real signal has to be handed on at the restart or it is lost, including the one sent at
      // stop_at. Just the first SIGSTOP seen for a tracee is held back, as ptrace itself stops new
      // threads and children with it.
      deliver = stop;
    }
    ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }

  // The hung flag makes the kill happen once, however often the loop comes by before the last
  // tracee is gone.
  void kill_when_late() {
    if (!deadline_ || Clock::now() < *deadline_ || outcome_.hung)
      return;
    outcome_.hung = true;
    // On its own terminal the program leads a process group of its own, with all it started.
    ::kill(terminal_ ? -leader_ : leader_, SIGKILL);
  }

  void on_syscall_stop(pid_t tid) {
    SyscallInfo info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, reinterpret_cast<void*>(sizeof info), &info) <= 0)
      return;
    if (info.op == kExit) {
      // Calls that were not recorded have no entry here, so their exits pass by. A failed call
      // stores the negated errno, for example -2 for ENOENT.
      if (const auto pending = pending_.find(tid); pending != pending_.end()) {
        outcome_.calls[pending->second].result = static_cast<long>(info.exit.rval);
        pending_.erase(pending);
      }
      return;
    }
    if (info.op != kEntry)
      return;
    const Watched* call = watched(info.entry.nr, info.entry.args);
    if (call == nullptr)
      return;
    FileCall made;
    made.number = static_cast<long>(outcome_.calls.size()) + 1;
    made.name = call->name;
    made.paths = names_of(tid, *call, info.entry.args);
    // Left out before a number is given, so terminal writes do not shift the numbers that stop_at
    // counts by.
    if (call->names == Names::kFd && on_terminal(made.paths.front()))
      return;
    // The index is taken before the push, so it is one less than the call's number: call 1 sits at
    // index 0.
    pending_[tid] = outcome_.calls.size();
    outcome_.calls.push_back(std::move(made));
    // Numbers start at 1, so a stop_at of 0 never matches.
    if (outcome_.calls.back().number == request_.stop_at) {
      outcome_.stopped = true;
      ::kill(leader_, request_.signal);
    }
  }

  // Held by reference: the request has to outlive the tracer.
  const TraceRequest& request_;
  std::unique_ptr<TypingTerminal> terminal_;
  // Starts at the clock's epoch, so the first pass of the loop already serves.
  Clock::time_point next_service_;
  std::optional<Clock::time_point> deadline_;
  pid_t leader_ = -1;
  TraceOutcome outcome_;
  std::map<pid_t, std::size_t> pending_;  // the call each thread is in, by its index
  std::map<pid_t, bool> new_tracees_;     // threads whose first stop was seen
};

}  // namespace

TraceOutcome trace_file_calls(const TraceRequest& request) {
  return Tracer(request).run();
}

// A rename that succeeded as the third call reads: 3 rename 0 "/d/a" "/d/b".
std::string format_calls(const std::vector<FileCall>& calls) {
  std::string text;
  for (const FileCall& call : calls) {
    text += std::to_string(call.number) + " " + call.name + " " + std::to_string(call.result);
    for (const std::string& path : call.paths)
      text += " \"" + path + "\"";
    text += '\n';
  }
  return text;
}

}  // namespace ombrelix::tools::crash_sweep
