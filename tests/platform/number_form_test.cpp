#include <gtest/gtest.h>

#include "platform/number_form.h"

namespace ombrelix::platform {
namespace {

TEST(NumberFormTest, PrintsSinglePrecisionValues) {
  const struct {
    double value;
    const char* form;
  } cases[] = {
      {3, " 3 "},
      {12, " 12 "},
      {76, " 76 "},
      {-1, "-1 "},
      {0, " 0 "},
      {-0.0, " 0 "},
      {0.5, " .5 "},
      {-0.25, "-.25 "},
      {1.5, " 1.5 "},
      {1234567, " 1234567 "},
      {9999999, " 9999999 "},
      {10'000'000, " 1E+07 "},
      {12'345'678, " 1.234568E+07 "},
      {-12'345'678, "-1.234568E+07 "},
      {123456.7, " 123456.7 "},
      {1234567.8, " 1234568 "},
      {0.1, " .1 "},  // 0.1 has no exact single-precision form; 7 digits hide that
      {1.0 / 3.0, " .3333333 "},
      {0.1234567, " .1234567 "},
      {0.0000001, " .0000001 "},  // last digit 7 places after the point: still plain
      {0.01234567, " 1.234567E-02 "},
      {0.00000001, " 1E-08 "},
      {1e20, " 1E+20 "},
      {16777217, " 1.677722E+07 "},  // rounds through single precision first
      // A tail of exactly one half at the eighth digit rounds up, even digit or odd.
      {1234566.5, " 1234567 "},
      {1234567.5, " 1234568 "},
      {-1234566.5, "-1234567 "},
      {12'345'665, " 1.234567E+07 "},
      {0.009999999776482582, " .01 "},  // seven nines round up into a new first digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_form(c.value), c.form) << c.value;
  }
}

}  // namespace
}  // namespace ombrelix::platform
