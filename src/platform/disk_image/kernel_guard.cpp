#include "platform/disk_image/kernel_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk_image/image_refusal.h"
#include "platform/write_all.h"

namespace ombrelix::platform::disk_image {
namespace {

constexpr char kWatchKernel = 'k';
constexpr char kWatchDaemon = 'q';
constexpr char kDone = 'd';
constexpr auto kGroupEndWait = std::chrono::seconds(5);
// Long enough for the program to finish a step it must not cut and for the unmount.
constexpr auto kGracefulEndWait = std::chrono::seconds(10);

// A member of the group that has not ended. The front end is gone, so its children wait as
// zombies for whoever reaps orphans, which may be no one in a container: they count as ended.
bool group_alive(pid_t group) {
  if (::kill(-group, 0) != 0)
    return false;
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(process.path() / "stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos)
      continue;
    std::istringstream fields(text.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t process_group = 0;
    if (fields >> state >> parent >> process_group && process_group == group && state != 'Z')
      return true;
  }
  return false;
}

void wait_for_end(pid_t group, std::chrono::seconds longest = kGroupEndWait) {
  const auto deadline = std::chrono::steady_clock::now() + longest;
  while (group_alive(group) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The kernel first, so nothing writes any more, then the daemon, which flushes its image and
// drops its locks on SIGTERM; whatever still lives after a while is killed.
void end_groups(const std::vector<pid_t>& kernels, const std::vector<pid_t>& daemons, int control) {
  const unsigned char terminate = SIGTERM;
  if (control >= 0 && !kernels.empty() && ::write(control, &terminate, 1) == 1)
    wait_for_end(kernels.front(), kGracefulEndWait);
  for (const pid_t group : kernels) {
    ::kill(-group, SIGKILL);
    wait_for_end(group);
  }
  for (const pid_t group : daemons) {
    ::kill(-group, SIGTERM);
    wait_for_end(group);
    ::kill(-group, SIGKILL);
  }
}

[[noreturn]] void guard(int from_front_end, int terminal, int control) {
  struct termios modes {};
  const bool has_modes = terminal >= 0 && ::tcgetattr(terminal, &modes) == 0;
  std::vector<pid_t> kernels;
  std::vector<pid_t> daemons;
  bool done = false;
  for (;;) {
    char message[1];
    const ssize_t got = retry_on_interrupt([&] { return ::read(from_front_end, message, 1); });
    if (got <= 0)
      break;
    if (message[0] == kDone) {
      done = true;
    } else if (message[0] == kWatchKernel || message[0] == kWatchDaemon) {
      pid_t group = 0;
      if (retry_on_interrupt([&] { return ::read(from_front_end, &group, sizeof group); }) ==
          static_cast<ssize_t>(sizeof group))
        (message[0] == kWatchKernel ? kernels : daemons).push_back(group);
    }
  }
  if (!done) {
    end_groups(kernels, daemons, control);
    if (has_modes)
      ::tcsetattr(terminal, TCSANOW, &modes);
  }
  std::_Exit(0);
}

}  // namespace

KernelGuard::KernelGuard(int control) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0)
    throw ImageRefusal("cannot start the guard of the virtual machine");
  UniqueFd read_end(pipe_ends[0]);
  to_guard_.reset(pipe_ends[1]);
  pid_ = ::fork();
  if (pid_ < 0)
    throw ImageRefusal("cannot start the guard of the virtual machine");
  if (pid_ == 0) {
    // Out of the front end's group, so that a signal to the whole job leaves it to clean up;
    // deaf to the requests to end, which are the front end's to handle.
    ::setpgid(0, 0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
      ::signal(signal, SIG_IGN);
    to_guard_.reset();
    const int terminal = ::isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != read_end.get() && fd != control)
        ::close(fd);
    }
    guard(read_end.get(), terminal, control);
  }
}

KernelGuard::~KernelGuard() {
  done();
}

void KernelGuard::watch_kernel(pid_t group) {
  tell(kWatchKernel, group);
}

void KernelGuard::watch_daemon(pid_t group) {
  tell(kWatchDaemon, group);
}

void KernelGuard::tell(char kind, pid_t group) {
  char message[1 + sizeof(pid_t)];
  message[0] = kind;
  __builtin_memcpy(message + 1, &group, sizeof group);
  (void)write_all(to_guard_.get(), std::string_view(message, sizeof message));
}

void KernelGuard::done() {
  if (!to_guard_.is_open())
    return;
  (void)write_all(to_guard_.get(), std::string_view(&kDone, 1));
  to_guard_.reset();
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace ombrelix::platform::disk_image
