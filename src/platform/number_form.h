#pragma once

#include <string>

namespace ombrelix::platform {

// The text form in which print number shows a single-precision value: sign place, up to
// seven significant digits, exponent form beyond that, one trailing blank (" 3 ", "-1 ",
// " .5 ", " 1E+07 ").
std::string number_form(double value);

}  // namespace ombrelix::platform
