/*
 * Paints a marker in columns 4 and 77, on the row above position_, which step counts down until
 * the wrap position blanks both columns and starts it over.
 */
#include "console/progress_bar.h"

#include "console/panels.h"

namespace ombrelix::console {
namespace {

constexpr int kLeftColumn = 4;
constexpr int kRightColumn = 77;
constexpr int kTopRow = 4;
constexpr int kBottomRow = 21;

void blank_column(platform::Services& services, int column) {
  column_of(services, column, kTopRow, kBottomRow, kFullBlock);
}

}  // namespace

void ProgressBar::tick() {
  services_.as_one_change([this] {
    services_.set_colour(10, 6);
    // With position_ at 10 this paints row 9, and the same row on the right.
    services_.print_glyph_line(position_ - 1, kLeftColumn, kFullBlock);
    services_.set_colour(11, 6);
    services_.print_glyph_line(position_ - 1, kRightColumn, kFullBlock);
  });
}

void ProgressBar::step() {
  // Counting down moves the marker up the screen, since row 1 is the top.
  --position_;
  if (position_ == kWrapPosition)
    wrap();
}

void ProgressBar::wrap() {
  position_ = kStartPosition;
  wipe();
}

void ProgressBar::wipe() {
  services_.as_one_change([this] {
    services_.set_colour(0, 0);
    blank_column(services_, kLeftColumn);
    blank_column(services_, kRightColumn);
  });
}

void ProgressBar::wipe_after_comparison() {
  services_.set_colour(0, 0);
  wipe();
}

}  // namespace ombrelix::console
