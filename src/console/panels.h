#pragma once

#include <string>
#include <string_view>

#include "platform/services.h"

// The pieces the screens are built from: the code page 437 glyphs, the black inner panel, the
// status panel in its three variants, the no-changes notice and the key pause. Each draws only
// the cells of its table.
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

inline std::string run_of(char glyph, int count) {
  return std::string(count, glyph);
}

inline constexpr std::string_view kDonationLine =
    "Please send a donation to UNICEF, help children of war zones!";

void inner_panel_clear(platform::Services& services);  // leaves colour 0 on 0
void scan_panel(platform::Services& services);         // leaves colour 4 on 0
void result_panel(platform::Services& services);       // leaves colour 12 on 0
void frame_panel(platform::Services& services);        // leaves colour 12 on 0
void no_changes_notice(platform::Services& services);  // leaves colour 0 on 0
void key_pause(platform::Services& services);          // leaves colour 0 on 0

// Set colour, move cursor, print text and end the line: the one way anything is drawn.
void draw(platform::Services& services, int foreground, int background, int row, int column,
          std::string_view text);

// In the colour set: a column of one glyph from the top row to the bottom row, one print per
// row.
void column_of(platform::Services& services, int column, int top, int bottom, char glyph);
// A row of single glyphs from left to right, each with its own cursor move.
void cells_of(platform::Services& services, int row, int left, int right, char glyph);
// One text of `width` copies of the glyph on each row from top to bottom.
void block_of(platform::Services& services, int top, int bottom, int left, int width, char glyph);

}  // namespace ombrelix::console
