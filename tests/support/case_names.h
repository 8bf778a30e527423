#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ombrelix::testing {

// The name of a parameterised case as CTest lists it: letters and digits as they stand, every
// other byte an underscore, so the same case has the same name on every build and a name from a
// log can be run again.
inline std::string case_name(std::string_view text) {
  if (text.empty())
    return "Empty";
  std::string name;
  for (const char c : text) {
    const bool letter_or_digit =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    name += letter_or_digit ? c : '_';
  }
  return name;
}

// Name generator for cases that carry their own `name`.
struct NameOfCase {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(info.param.name);
  }
};

}  // namespace ombrelix::testing
