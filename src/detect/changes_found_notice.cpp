/*
 * Draws a notice on a fixed row at the notice's own column; colour and cursor are set before the
 * text is printed.
 */
#include "detect/changes_found_notice.h"

namespace ombrelix::detect {
namespace {

constexpr int kNoticeRow = 18;
constexpr int kNoticeForeground = 11;

}  // namespace

void show_changes_found(platform::Services& services, const ChangesFoundNotice& notice) {
  services.set_colour(kNoticeForeground, 0);
  services.move_cursor(kNoticeRow, notice.column);
  services.print(notice.text);
}

}  // namespace ombrelix::detect
