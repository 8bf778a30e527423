#include "platform/command/shared_stretches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ombrelix::platform::command {
namespace {

// How often each index was worked on.
std::vector<int> counts_after(std::size_t count, std::size_t stretch, std::size_t helpers,
                              const std::function<void()>& before_each = {}) {
  std::vector<std::atomic<int>> hits(count);
  SharedStretches stretches(count, stretch, helpers, [&](std::size_t begin, std::size_t end) {
    if (before_each)
      before_each();
    for (std::size_t i = begin; i < end; ++i)
      ++hits[i];
  });
  stretches.finish();
  std::vector<int> counts;
  for (const auto& hit : hits)
    counts.push_back(hit.load());
  return counts;
}

TEST(SharedStretchesTest, DoesEveryIndexOnce) {
  for (const std::size_t count : {0, 1, 255, 256, 257, 5000}) {
    for (const std::size_t helpers : {0, 1, 3, 8}) {
      EXPECT_EQ(counts_after(count, 256, helpers), std::vector<int>(count, 1))
          << count << " indices, " << helpers << " helpers";
    }
  }
}

TEST(SharedStretchesTest, RedoesWhatAHelperLeftUnfinished) {
  const std::thread::id own = std::this_thread::get_id();
  const auto helpers_fail = [own] {
    if (std::this_thread::get_id() != own)
      throw std::runtime_error("helper fails");
  };
  EXPECT_EQ(counts_after(3000, 100, 3, helpers_fail), std::vector<int>(3000, 1));
}

// Work that always fails, on whichever thread: a helper's failure leaves the stretch to
// finish(), where it fails on the making thread and is handed on.
TEST(SharedStretchesTest, HandsOnWhatTheWorkThrowsOnTheMakingThread) {
  for (const std::size_t helpers : {0, 3}) {
    SharedStretches stretches(3000, 100, helpers, [](std::size_t begin, std::size_t) {
      if (begin == 1000)
        throw std::runtime_error("work fails");
    });
    EXPECT_THROW(stretches.finish(), std::runtime_error) << helpers << " helpers";
  }
}

}  // namespace
}  // namespace ombrelix::platform::command
