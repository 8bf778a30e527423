#pragma once

namespace ombrelix::detect {

// The two counts each watched directory keeps during a run. Single precision, like every
// count of the program; shown on screen only.
struct DirectoryCounts {
  float new_or_changed = 0;
  float size_variations = 0;
};

}  // namespace ombrelix::detect
