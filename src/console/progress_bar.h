#pragma once

#include "detect/line_progress.h"
#include "platform/services.h"

// The two-column progress bar at columns 4 and 77. Its position is the run-wide row just
// below the next tick: it starts at 22, falls by one per step and wraps back to 22 at 4.
namespace ombrelix::console {

class ProgressBar : public detect::LineProgress {
 public:
  static constexpr int kStartPosition = 22;
  static constexpr int kWrapPosition = 4;

  explicit ProgressBar(platform::Services& services) : services_(services) {}

  int position() const { return position_; }
  void reset() { position_ = kStartPosition; }
  void set_position(int position) { position_ = position; }

  void tick() override;  // one block in each column on the row above the position; leaves 11 on 6
  void step() override;  // lowers the position; wraps at 4
  void wipe();           // blanks both columns, keeps the position; leaves 0 on 0
  // The end of a comparison: colour 0 on 0 set on its own, then the wipe.
  void wipe_after_comparison();

 private:
  void wrap();

  platform::Services& services_;
  int position_ = kStartPosition;
};

}  // namespace ombrelix::console
