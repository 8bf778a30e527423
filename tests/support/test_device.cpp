/*
 * Simulates keyboard and clock for tests without any real waiting. Scripted presses sit in a list
 * sorted by moment and move to the key queue once the virtual clock has reached them; waits and
 * pauses jump the clock straight to the next moment that matters. Presses tied to a pause by its
 * number are kept apart and looked up only when that pause begins. The current date and time are
 * worked out from the start time and the elapsed seconds.
 */
#include "support/test_device.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ombrelix::platform {
namespace {

// A poll loop that finds nothing scripted gets this many turns before the test is failed.
constexpr int kStarvedIdleLimit = 10'000;

constexpr long long kHundredthsPerSecond = 100;
constexpr long long kHundredthsPerMinute = 60 * kHundredthsPerSecond;
constexpr long long kHundredthsPerHour = 60 * kHundredthsPerMinute;
constexpr long long kHundredthsPerDay = 24 * kHundredthsPerHour;
// Keeps 0.29 s from reading as 28 hundredths after the multiplication.
constexpr double kRoundingSlack = 1e-6;

// For 10:04:59.00 this is 3,600,000 + 24,000 + 5,900 = 3,629,900.
long long hundredths_of_day(const LocalTime& time) {
  return time.hour * kHundredthsPerHour + time.minute * kHundredthsPerMinute +
         time.second * kHundredthsPerSecond + time.hundredths;
}

}  // namespace

TestDevice::TestDevice(LocalTime start) : start_(start) {}

void TestDevice::queue_key(Key key) {
  queue_.push_back(key);
}

void TestDevice::press_at(double at_seconds, std::optional<Key> key) {
  const ScriptedPress press{at_seconds, key};
  // upper_bound inserts behind presses of the same moment, so equal moments keep the order in
  // which they were scripted.
  const auto later = std::upper_bound(
      presses_.begin(), presses_.end(), at_seconds,
      [](double moment, const ScriptedPress& other) { return moment < other.at_seconds; });
  presses_.insert(later, press);
}

void TestDevice::press_during_pause(int pause_index, std::optional<Key> key) {
  pause_presses_.emplace_back(pause_index, key);
}

void TestDevice::present(const ScreenModel&, bool urgent) {
  ++presents_;
  if (urgent)
    ++urgent_presents_;
}

std::optional<Key> TestDevice::take_key() {
  deliver_presses_until(elapsed_seconds_);
  if (queue_.empty())
    return std::nullopt;
  const Key key = queue_.front();
  queue_.pop_front();
  starved_idles_ = 0;
  return key;
}

void TestDevice::deliver_presses_until(double moment) {
  auto due = presses_.begin();
  // The list is sorted, so the due presses form its front and can be erased as one range. A press
  // without a key is counted and used up but queues nothing.
  for (; due != presses_.end() && due->at_seconds <= moment; ++due) {
    if (due->key)
      queue_.push_back(*due->key);
    ++press_count_;
  }
  presses_.erase(presses_.begin(), due);
}

std::optional<double> TestDevice::next_press_moment() const {
  if (presses_.empty())
    return std::nullopt;
  return presses_.front().at_seconds;
}

// Makes at most one step: a press without a key moves the clock and returns with the queue still
// empty, leaving the caller to poll again.
void TestDevice::idle() {
  deliver_presses_until(elapsed_seconds_);
  if (!queue_.empty())
    return;
  if (const auto next = next_press_moment()) {
    elapsed_seconds_ = std::max(elapsed_seconds_, *next);
    deliver_presses_until(elapsed_seconds_);
    starved_idles_ = 0;
    return;
  }
  if (fallback_key_) {
    queue_.push_back(*fallback_key_);
    starved_idles_ = 0;
    return;
  }
  // Counts turns that found nothing; a delivered press, a fallback key or a key taken starts the
  // count again, so only a long fruitless run throws.
  if (++starved_idles_ >= kStarvedIdleLimit)
    throw Starved();
}

void TestDevice::wait_for_key() {
  deliver_presses_until(elapsed_seconds_);
  // Loops because a press without a key moves the clock but does not satisfy the wait.
  while (queue_.empty()) {
    if (const auto next = next_press_moment()) {
      elapsed_seconds_ = std::max(elapsed_seconds_, *next);
      deliver_presses_until(elapsed_seconds_);
    } else if (fallback_key_) {
      queue_.push_back(*fallback_key_);
    } else {
      throw Starved();
    }
  }
  starved_idles_ = 0;
}

void TestDevice::pause(int seconds) {
  pauses_.push_back(seconds);
  // Taken after the push, so the first pause has number 1.
  const int pause_index = static_cast<int>(pauses_.size());
  // Presses up to now came before the pause: they wait in the queue and shorten nothing.
  deliver_presses_until(elapsed_seconds_);

  bool ended_by_press = false;
  for (auto press = pause_presses_.begin(); press != pause_presses_.end();) {
    if (press->first == pause_index) {
      if (press->second)
        queue_.push_back(*press->second);
      ++press_count_;
      ended_by_press = true;
      press = pause_presses_.erase(press);
    } else {
      ++press;
    }
  }
  // The press came right after the pause began, so the clock stays where it is.
  if (ended_by_press)
    return;

  const double deadline = elapsed_seconds_ + seconds;
  const auto next = next_press_moment();
  // A press exactly at the deadline still counts as inside. For a pause of 3 from 0, a press at
  // 1.25 stops the clock at 1.25, while one at 4.0 leaves it at 3.0 and stays scripted.
  elapsed_seconds_ = next && *next <= deadline ? *next : deadline;
  deliver_presses_until(elapsed_seconds_);
}

LocalTime TestDevice::now() {
  using namespace std::chrono;
  const auto elapsed_hundredths =
      static_cast<long long>(std::floor(elapsed_seconds_ * kHundredthsPerSecond + kRoundingSlack));
  // From 23:59:59.00, two seconds give 8,639,900 + 200 = 8,640,100 hundredths: one day carried and
  // 100 left, which is 00:00:01.00.
  const long long total = hundredths_of_day(start_) + elapsed_hundredths;
  const long long day_carry = total / kHundredthsPerDay;
  long long of_day = total % kHundredthsPerDay;

  const year_month_day start_date{year{start_.year}, month{static_cast<unsigned>(start_.month)},
                                  day{static_cast<unsigned>(start_.day)}};
  // Adding on the day count lets the calendar handle month ends, year ends and leap days.
  const year_month_day date{sys_days{start_date} + days{day_carry}};

  LocalTime time;
  time.year = static_cast<int>(date.year());
  time.month = static_cast<int>(static_cast<unsigned>(date.month()));
  time.day = static_cast<int>(static_cast<unsigned>(date.day()));
  time.hour = static_cast<int>(of_day / kHundredthsPerHour);
  of_day %= kHundredthsPerHour;
  time.minute = static_cast<int>(of_day / kHundredthsPerMinute);
  of_day %= kHundredthsPerMinute;
  time.second = static_cast<int>(of_day / kHundredthsPerSecond);
  time.hundredths = static_cast<int>(of_day % kHundredthsPerSecond);
  return time;
}

}  // namespace ombrelix::platform
