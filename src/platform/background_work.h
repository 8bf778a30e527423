#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace ombrelix::platform {

// Work done on a thread of its own while the run goes on, such as reading a file ahead. The
// thread takes no signal, so every signal reaches the run's own thread as before, and nothing
// the work throws leaves it. A thread that cannot be started does nothing: the work is only
// ever a shortcut for what the run would otherwise do itself.
class BackgroundWork {
 public:
  using Work = std::function<void(std::stop_token)>;

  explicit BackgroundWork(Work work);
  // Asks the work to stop, as it checks its stop token, and waits for its end.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Waits until the work has ended; everything it wrote may be read from then on.
  void wait();

 private:
  std::jthread thread_;
};

}  // namespace ombrelix::platform
