#pragma once

namespace ombrelix::detect {

// Where a comparison shows how far it has read: a tick before each line and a step after it.
// The run's progress bar is one.
class LineProgress {
 public:
  virtual ~LineProgress() = default;
  virtual void tick() = 0;
  virtual void step() = 0;
};

}  // namespace ombrelix::detect
