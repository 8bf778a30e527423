#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/device.h"

namespace ombrelix::platform {

// The device of the tests: the screen is read straight from the model, keys arrive from a
// script at moments of a virtual clock, and pauses take no time.
//
// Virtual time only moves in pause, idle and wait_for_key. A scripted key arrives when the
// virtual clock reaches its moment; the key of a pause that it ends stays queued. A press
// at the very moment a pause begins counts as waiting before it and does not end it.
class TestDevice : public Device {
 public:
  // Thrown when the program waits for a key that no script will ever deliver, so a test
  // fails instead of hanging.
  class Starved : public std::runtime_error {
   public:
    Starved() : std::runtime_error("the program waits for a key and none is scripted") {}
  };

  struct ScriptedPress {
    double at_seconds = 0;   // virtual time of the press
    std::optional<Key> key;  // nullopt: a shift, control or alternate key alone
  };

  explicit TestDevice(LocalTime start = {});

  // Keys already waiting when the program starts.
  void queue_key(Key key);
  // A press at a moment of virtual time (seconds since the start).
  void press_at(double at_seconds, std::optional<Key> key);
  // A press that comes during the n-th pause (1 for the first), right after it began.
  void press_during_pause(int pause_index, std::optional<Key> key);
  // When nothing is scripted, answer every wait for a key with this key instead of throwing.
  void answer_waits_with(std::optional<Key> key) { fallback_key_ = key; }

  // Device.
  void present(const ScreenModel& screen, bool urgent) override;
  std::optional<Key> take_key() override;
  void idle() override;
  void wait_for_key() override;
  void pause(int seconds) override;
  LocalTime now() override;
  void bell() override { ++bells_; }

  // What the test reads back.
  double elapsed_seconds() const { return elapsed_seconds_; }
  const std::vector<int>& pauses() const { return pauses_; }  // requested lengths, in order
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  int urgent_presents() const { return urgent_presents_; }
  std::size_t queued_keys() const { return queue_.size(); }

 private:
  void deliver_presses_until(double moment);
  std::optional<double> next_press_moment() const;

  LocalTime start_;
  double elapsed_seconds_ = 0;
  std::deque<Key> queue_;
  std::vector<ScriptedPress> presses_;  // kept sorted by moment
  std::vector<std::pair<int, std::optional<Key>>> pause_presses_;
  std::optional<Key> fallback_key_;
  std::vector<int> pauses_;
  std::uint64_t press_count_ = 0;
  int bells_ = 0;
  int presents_ = 0;
  int urgent_presents_ = 0;
  int starved_idles_ = 0;
};

}  // namespace ombrelix::platform
