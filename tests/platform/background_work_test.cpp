#include "platform/background_work.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <stdexcept>

namespace ombrelix::platform {
namespace {

bool blocked(const sigset_t& set, int signal) {
  return sigismember(&set, signal) == 1;
}

// Every signal stays with the run's own thread, whose mask the start leaves as it was.
TEST(BackgroundWorkTest, WorkTakesNoSignal) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  sigset_t in_work;
  sigemptyset(&in_work);
  BackgroundWork work([&](std::stop_token) { pthread_sigmask(SIG_SETMASK, nullptr, &in_work); });
  work.wait();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGPIPE, SIGWINCH})
    EXPECT_TRUE(blocked(in_work, signal)) << signal;
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (int signal = 1; signal < NSIG; ++signal)
    EXPECT_EQ(blocked(after, signal), blocked(before, signal)) << signal;
}

TEST(BackgroundWorkTest, WhatTheWorkThrowsStaysInIt) {
  BackgroundWork work([](std::stop_token) { throw std::runtime_error("lost"); });
  work.wait();
  work.wait();
}

// The end of the owner asks the work to stop and waits for it: nothing outlives it.
TEST(BackgroundWorkTest, EndingTheOwnerStopsTheWork) {
  std::atomic<bool> ended{false};
  {
    BackgroundWork work([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
      }
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace ombrelix::platform
