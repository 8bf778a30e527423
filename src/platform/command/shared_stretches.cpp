/*
 * Threads claim numbered stretches of an index range from one atomic counter, so no two claim the
 * same one, and a flag set after each stretch shows finish() which are left to do again.
 */
#include "platform/command/shared_stretches.h"

#include <algorithm>
#include <thread>

namespace ombrelix::platform::command {

// With count 10 and stretch 4 there are 3 stretches, the last [8, 10), and at most 2 helpers.
SharedStretches::SharedStretches(std::size_t count, std::size_t stretch, std::size_t most_helpers,
                                 Work work)
    : count_(count),
      stretch_(std::max<std::size_t>(stretch, 1)),
      work_(std::move(work)),
      done_((count + stretch_ - 1) / stretch_) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // The making thread takes a stretch of its own at finish().
  const std::size_t helpers =
      std::min({most_helpers, std::max<std::size_t>(done_.size(), 1) - 1, cores - 1});
  helpers_.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) {
    helpers_.push_back(
        std::make_unique<BackgroundWork>([this](std::stop_token) { take_until_none_left(); }));
  }
}

SharedStretches::~SharedStretches() {
  for (const auto& helper : helpers_)
    helper->wait();
}

void SharedStretches::finish() {
  take_until_none_left();
  for (const auto& helper : helpers_)
    helper->wait();
  // A flag is set only after work_ returns, so a stretch whose work threw on a helper runs again
  // from its begin.
  for (std::size_t number = 0; number < done_.size(); ++number) {
    if (!done_[number])
      do_stretch(number);
  }
}

void SharedStretches::take_until_none_left() {
  for (std::size_t number; (number = next_.fetch_add(1)) < done_.size();)
    do_stretch(number);
}

void SharedStretches::do_stretch(std::size_t number) {
  const std::size_t begin = number * stretch_;
  work_(begin, std::min(count_, begin + stretch_));
  done_[number] = true;
}

}  // namespace ombrelix::platform::command
