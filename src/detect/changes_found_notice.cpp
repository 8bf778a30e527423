#include "detect/changes_found_notice.h"

#include "console/panels.h"

namespace ombrelix::detect {
namespace {

constexpr int kNoticeRow = 18;
constexpr int kNoticeForeground = 11;

}  // namespace

void show_changes_found(platform::Services& services, const ChangesFoundNotice& notice) {
  console::draw(services, kNoticeForeground, 0, kNoticeRow, notice.column, notice.text);
}

}  // namespace ombrelix::detect
