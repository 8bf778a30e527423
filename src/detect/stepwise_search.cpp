#include "detect/stepwise_search.h"

namespace ombrelix::detect {

std::optional<std::string> StepwiseSearch::find(std::string_view key, std::size_t key_width) {
  while (!services_.at_end(kBaselineNumber)) {
    std::string baseline_line = services_.read_line(kBaselineNumber);
    if (std::string_view(baseline_line).substr(0, key_width) == key)
      return baseline_line;
  }
  return std::nullopt;
}

void StepwiseSearch::start_over() {
  services_.close(kBaselineNumber);
  services_.open_input(baseline_path_, kBaselineNumber);
}

}  // namespace ombrelix::detect
