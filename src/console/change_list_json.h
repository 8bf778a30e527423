#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "detect/change.h"

namespace ombrelix::console {

// The version of the change list's form. Fields are only ever added within a version; a
// field that changes its meaning or goes away makes the next.
inline constexpr int kChangeListFormat = 1;

// One change as a line of JSON (without its line end): texts of the registry and of the
// settings files decoded from Windows-1252, those of the listings from code page 437.
void append_change_json(std::string& out, detect::ChangeArea area, const detect::Change& change);
std::string change_json(detect::ChangeArea area, const detect::Change& change);

// How many changes of each area, subject and kind, and how many of them were reported.
class ChangeTally {
 public:
  void count(detect::ChangeArea area, const detect::Change& change);
  // The area was compared in this run: its counts are numbers, not null.
  void compared(detect::ChangeArea area);
  std::size_t reported() const { return reported_; }

  // The final line of the change list: counts per area, the run's end and its exit status.
  std::string summary_json(std::string_view run_end, int exit_status) const;

 private:
  static constexpr std::size_t kAreas = 5;
  static constexpr std::size_t kSubjects = 7;
  static constexpr std::size_t kKinds = 4;
  std::array<bool, kAreas> compared_{};
  std::array<std::array<std::array<std::size_t, kKinds>, kSubjects>, kAreas> counts_{};
  std::size_t reported_ = 0;
};

}  // namespace ombrelix::console
