#pragma once

#include <sys/types.h>
#include <termios.h>

#include "platform/unique_fd.h"

namespace ombrelix::platform::disk_image {

// A small process of its own that outlives the front end: when the front end ends without
// saying it is done (killed, whatever the signal), it asks the program inside to end through
// the control line, as a SIGTERM to the front end would, so that the volume is unmounted
// cleanly; a kernel that has not ended a few seconds later is killed, then the daemon is
// stopped, so that nothing is left holding the image, and the terminal gets its modes back.
// Started before the kernel and the daemon, told their groups once they run.
class KernelGuard {
 public:
  // `control`: the write end of the kernel's control line.
  explicit KernelGuard(int control);
  // Ends the guard as done(): the destructor runs only on the front end's own ways out.
  ~KernelGuard();
  KernelGuard(const KernelGuard&) = delete;
  KernelGuard& operator=(const KernelGuard&) = delete;

  // The process groups for the guard to end: the kernel's, killed at once, and the daemon's,
  // asked to end first.
  void watch_kernel(pid_t group);
  void watch_daemon(pid_t group);
  // The front end has stopped the kernel and the daemon itself: the guard ends quietly.
  void done();

 private:
  void tell(char kind, pid_t group);

  UniqueFd to_guard_;
  pid_t pid_ = -1;
};

}  // namespace ombrelix::platform::disk_image
