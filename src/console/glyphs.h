/*
 * Gives names to single-byte glyphs and a helper that repeats one of them into a string.
 */
#pragma once

#include <cstdint>
#include <string>

// Code page 437 glyphs that the screens are drawn with.
namespace ombrelix::console {

inline constexpr char kFullBlock = static_cast<char>(219);
inline constexpr char kHorizontal = static_cast<char>(196);
inline constexpr char kVerticalAndRight = static_cast<char>(195);
inline constexpr char kVertical = static_cast<char>(179);
inline constexpr char kCross = static_cast<char>(197);
inline constexpr char kUpperHalfBlock = static_cast<char>(223);
inline constexpr char kBulletOperator = static_cast<char>(249);
inline constexpr char kSuperscriptTwo = static_cast<char>(253);
inline constexpr char kDegree = static_cast<char>(248);
inline constexpr char kDownDoubleLeftSingle = static_cast<char>(184);

// count must not be negative: as a string length it would turn into a huge number and the
// constructor would throw.
inline std::string run_of(char glyph, int count) {
  return std::string(count, glyph);
}

}  // namespace ombrelix::console
