#pragma once

#include <string>
#include <string_view>

#include "detect/baseline_search.h"

namespace ombrelix::detect {

// The plain search: tests for the end before every read, reads one line at a time, and
// starts over by closing the baseline and opening it again. It holds one line in memory and
// nothing else; a miss costs a read of the rest of the baseline.
class StepwiseSearch : public BaselineSearch {
 public:
  StepwiseSearch(platform::Services& services, std::string_view baseline_path)
      : services_(services), baseline_path_(baseline_path) {}

  std::optional<std::string_view> find(std::string_view key, std::size_t key_width) override;
  void start_over() override;

 private:
  platform::Services& services_;
  std::string baseline_path_;
  std::string baseline_line_;
};

}  // namespace ombrelix::detect
