/*
 * Turns one reading of the host's clock into local date and time, so that the hundredths belong to
 * the same second.
 */
#include "platform/local_clock.h"

#include <ctime>

namespace ombrelix::platform {
namespace {

constexpr long kNanosecondsPerHundredth = 10'000'000;
constexpr int kTmYearBase = 1900;

}  // namespace

LocalTime local_time_now() {
  timespec real{};
  ::clock_gettime(CLOCK_REALTIME, &real);
  tm local{};
  ::localtime_r(&real.tv_sec, &local);
  // The division truncates, so the hundredths stay within 0 to 99: 999,999,999 gives 99.
  return LocalTime{local.tm_year + kTmYearBase,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>(real.tv_nsec / kNanosecondsPerHundredth)};
}

}  // namespace ombrelix::platform
