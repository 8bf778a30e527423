#include "platform/background_work.h"

#include <signal.h>

#include <system_error>
#include <utility>

namespace ombrelix::platform {
namespace {

// Blocks every signal in the calling thread while it lives, so that a thread started
// meanwhile inherits the blocked set.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

BackgroundWork::BackgroundWork(Work work) {
  const AllSignalsBlocked while_starting;
  try {
    thread_ = std::jthread([work = std::move(work)](std::stop_token stop) {
      try {
        work(stop);
      } catch (...) {
        // The work leaves nothing behind when it fails; whoever waits for it sees no result.
      }
    });
  } catch (const std::system_error&) {
    // No thread: the work is simply not done.
  }
}

BackgroundWork::~BackgroundWork() {
  if (thread_.joinable()) {
    thread_.request_stop();
    thread_.join();
  }
}

void BackgroundWork::wait() {
  if (thread_.joinable())
    thread_.join();
}

}  // namespace ombrelix::platform
