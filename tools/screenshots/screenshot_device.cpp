#include "screenshots/screenshot_device.h"

namespace ombrelix::tools::screenshots {
namespace {

// A poll loop that finds no key this often is waiting for one: it gets a blank, so no run can
// hang.
constexpr int kIdlesBeforeAKey = 1000;
constexpr platform::LocalTime kStart{1999, 3, 15, 9, 1, 40, 0};

}  // namespace

void ScreenshotDevice::present(const platform::ScreenModel& screen, bool) {
  shown_ = screen;
}

std::optional<platform::Key> ScreenshotDevice::take_key() {
  if (queue_.empty())
    return std::nullopt;
  const platform::Key key = queue_.front();
  queue_.pop_front();
  return key;
}

void ScreenshotDevice::idle() {
  ++elapsed_hundredths_;
  if (++starved_idles_ >= kIdlesBeforeAKey) {
    starved_idles_ = 0;
    moments_.push_back({Moment::Kind::kKeyWait, 0, shown_});
    queue_.push_back(platform::Key::character_key(' '));
  }
}

void ScreenshotDevice::wait_for_key() {
  moments_.push_back({Moment::Kind::kKeyWait, 0, shown_});
  if (queue_.empty())
    queue_.push_back(platform::Key::character_key(' '));
}

void ScreenshotDevice::pause(int seconds) {
  moments_.push_back({Moment::Kind::kPause, seconds, shown_});
  elapsed_hundredths_ += seconds * 100LL;
}

platform::LocalTime ScreenshotDevice::now() {
  platform::LocalTime time = kStart;
  const long long seconds = time.second + elapsed_hundredths_ / 100;
  time.hundredths = static_cast<int>(elapsed_hundredths_ % 100);
  time.second = static_cast<int>(seconds % 60);
  time.minute += static_cast<int>(seconds / 60);
  return time;  // a run lasts minutes, so the hour never turns
}

}  // namespace ombrelix::tools::screenshots
