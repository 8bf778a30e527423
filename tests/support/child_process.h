#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

// Work done in a child process of the test, for what only a process of its own can show:
// its peak memory, or how it fares under a limit that must not touch the test itself.
namespace ombrelix::testing {

struct ChildOutcome {
  int exit_status = -1;  // -1 when the child did not exit (a signal ended it)
  long peak_kilobytes = 0;
};

// Runs body in a forked child, its address space limited to `address_space_limit` bytes when
// given, and waits for it; the child exits with what body returns.
inline ChildOutcome run_in_child(const std::function<int()>& body,
                                 std::optional<rlim_t> address_space_limit = std::nullopt) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (address_space_limit) {
      const struct rlimit limit = {*address_space_limit, *address_space_limit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    int status = 1;
    try {
      status = body();
    } catch (...) {
      status = 3;
    }
    std::_Exit(status);
  }
  ChildOutcome outcome;
  int status = 0;
  struct rusage usage {};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    if (WIFEXITED(status))
      outcome.exit_status = WEXITSTATUS(status);
    outcome.peak_kilobytes = usage.ru_maxrss;
  }
  return outcome;
}

}  // namespace ombrelix::testing
