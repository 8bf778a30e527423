#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/background_work.h"

namespace ombrelix::platform::command {

// Work on every stretch of `stretch` indices in [0, count), each done exactly once, shared
// between helper threads, which start at once, and the thread that made the object, which
// joins in at finish(): work that waits on the host (a status for each file of a large
// folder) is done side by side, and the making thread may do something else meanwhile.
// work must be safe to run on several threads at once for different stretches.
class SharedStretches {
 public:
  using Work = std::function<void(std::size_t begin, std::size_t end)>;

  SharedStretches(std::size_t count, std::size_t stretch, std::size_t most_helpers, Work work);
  // Waits for the helpers, which go on until no stretch is left.
  ~SharedStretches();
  SharedStretches(const SharedStretches&) = delete;
  SharedStretches& operator=(const SharedStretches&) = delete;

  // Takes the stretches left, waits for the helpers and does itself every stretch a helper
  // did not finish (a helper that could not start, or whose work threw): on return every
  // stretch is done, as if all had been done in order on this thread. Throws what this
  // thread's work throws.
  void finish();

 private:
  void take_until_none_left();
  void do_stretch(std::size_t number);

  const std::size_t count_;
  const std::size_t stretch_;
  const Work work_;
  std::atomic<std::size_t> next_{0};
  // Each flag is written by the one thread that did its stretch, and read once that thread
  // has been joined.
  std::vector<char> done_;
  std::vector<std::unique_ptr<BackgroundWork>> helpers_;
};

}  // namespace ombrelix::platform::command
