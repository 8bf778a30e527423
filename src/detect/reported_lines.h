#pragma once

#include <cstddef>
#include <vector>

namespace ombrelix::detect {

// The lines of a current copy that a comparison wrote a record for, by their number in the
// file (from 0).
class ReportedLines {
 public:
  void note(std::size_t line) {
    if (line >= reported_.size())
      reported_.resize(line + 1, false);
    if (!reported_[line])
      ++count_;
    reported_[line] = true;
  }
  bool contains(std::size_t line) const { return line < reported_.size() && reported_[line]; }
  std::size_t count() const { return count_; }

 private:
  std::vector<bool> reported_;
  std::size_t count_ = 0;
};

}  // namespace ombrelix::detect
