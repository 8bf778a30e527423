#include "platform/number_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ombrelix::platform {
namespace {

constexpr int kSignificantDigits = 7;
// Plain notation holds at most this many digits before the point, and its last significant
// digit at most this many places after it.
constexpr int kPlainDigitsBeforePoint = 7;
constexpr int kPlainPlacesAfterPoint = 7;

// A positive value as its significant digits (no trailing zeros) and the power of ten of the
// first of them: 1234.5 gives "12345" and 3.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Every float has a finite decimal form; this many digits after the first hold all of it,
// so a value that lies exactly halfway between two 7-digit forms is known to be halfway.
constexpr int kExactDigits = 160;

// Rounds to 7 significant digits, a tail of exactly one half going up as any other half does.
Decimal to_decimal(float magnitude) {
  char exact[kExactDigits + 16];
  std::snprintf(exact, sizeof exact, "%.*e", kExactDigits, static_cast<double>(magnitude));
  // exact reads d.ddd...de[+-]xx
  std::string digits(1, exact[0]);
  digits.append(exact + 2, kExactDigits);
  int exponent = std::atoi(std::strchr(exact, 'e') + 1);
  const bool round_up = digits[kSignificantDigits] >= '5';
  digits.resize(kSignificantDigits);
  if (round_up) {
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9')
      digits[--at] = '0';
    if (at == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[at - 1];
    }
  }
  Decimal decimal{digits, exponent};
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0')
    decimal.digits.pop_back();
  return decimal;
}

bool fits_plain(const Decimal& decimal) {
  const int last_digit_place = decimal.exponent - static_cast<int>(decimal.digits.size()) + 1;
  return decimal.exponent < kPlainDigitsBeforePoint && last_digit_place >= -kPlainPlacesAfterPoint;
}

std::string plain_form(const Decimal& decimal) {
  const auto& digits = decimal.digits;
  if (decimal.exponent < 0) {
    return "." + std::string(static_cast<std::size_t>(-decimal.exponent - 1), '0') + digits;
  }
  const auto whole_digits = static_cast<std::size_t>(decimal.exponent) + 1;
  if (digits.size() <= whole_digits)
    return digits + std::string(whole_digits - digits.size(), '0');
  return digits.substr(0, whole_digits) + "." + digits.substr(whole_digits);
}

std::string exponent_form(const Decimal& decimal) {
  std::string form(1, decimal.digits[0]);
  if (decimal.digits.size() > 1)
    form += "." + decimal.digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", decimal.exponent < 0 ? '-' : '+',
                std::abs(decimal.exponent));
  return form + exponent;
}

}  // namespace

std::string number_form(double value) {
  const auto single = static_cast<float>(value);
  const std::string sign = std::signbit(single) && single != 0.0F ? "-" : " ";
  if (single == 0.0F)
    return sign + "0 ";
  // Beyond single precision there is no digit form; say so rather than print garbage.
  if (!std::isfinite(single))
    return sign + (std::isnan(single) ? "NAN " : "INF ");
  const Decimal decimal = to_decimal(std::fabs(single));
  return sign + (fits_plain(decimal) ? plain_form(decimal) : exponent_form(decimal)) + " ";
}

}  // namespace ombrelix::platform
