/*
 * Shows one centred line of text for a few seconds, then blanks the whole width it could have
 * covered.
 */
#include "console/recovery_notice.h"

#include <string>

#include "console/panels.h"

namespace ombrelix::console {
namespace {

constexpr int kNoticeRow = 18;
constexpr int kNoticeColumn = 12;
constexpr std::size_t kNoticeWidth = 58;
constexpr int kNoticeSeconds = 3;

}  // namespace

void show_recovery_notice(platform::Services& services, std::string_view text) {
  const std::string_view shown = text.substr(0, kNoticeWidth);
  // Half the spare width goes to the left: 20 characters give 12 + 38 / 2, column 31.
  const auto column = static_cast<int>(kNoticeColumn + (kNoticeWidth - shown.size()) / 2);
  draw(services, 14, 0, kNoticeRow, column, shown);
  services.pause(kNoticeSeconds);
  draw(services, 0, 0, kNoticeRow, kNoticeColumn, std::string(kNoticeWidth, ' '));
}

}  // namespace ombrelix::console
