/*
 * Searches the baseline forward from where the previous call stopped; after a miss it stays at its
 * end until start_over reopens it.
 */
#include "detect/stepwise_search.h"

#include "detect/line_fields.h"

namespace ombrelix::detect {

// The returned view points into baseline_line_, so it holds only until the next call reads over
// it.
std::optional<std::string_view> StepwiseSearch::find(std::string_view key, std::size_t key_width) {
  while (!services_.at_end(kBaselineNumber)) {
    services_.read_line(kBaselineNumber, baseline_line_);
    if (key_of(baseline_line_, key_width) == key)
      return baseline_line_;
  }
  return std::nullopt;
}

void StepwiseSearch::start_over() {
  services_.close(kBaselineNumber);
  services_.open_input(baseline_path_, kBaselineNumber);
}

}  // namespace ombrelix::detect
