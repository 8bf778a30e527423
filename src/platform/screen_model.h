#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelix::platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScrollRows = 24;  // rows 1-24 scroll; row 25 never does

// A colour attribute of the text screen: foreground 0-15, background 0-7, blink.
struct Attribute {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

// One screen cell: a code page 437 byte and its attribute.
struct Cell {
  std::uint8_t glyph = ' ';
  Attribute attribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The 80 x 25 text screen with its cursor and current colour, and the exact print rules of
// the DOS console (fit test, column 81, line end, scrolling of rows 1-24, control characters).
// Rows and columns count from 1.
class ScreenModel {
 public:
  ScreenModel();

  const Cell& cell(int row, int column) const;
  int cursor_row() const { return cursor_row_; }
  // 1-81; 81 means "past the right edge", reached only by writing in column 80.
  int cursor_column() const { return cursor_column_; }
  Attribute colour() const { return colour_; }

  // Raise error 5 outside foreground 0-31, background 0-15.
  void set_colour(int foreground, int background);
  // Raises error 5 outside rows 1-25, columns 1-80.
  void move_cursor(int row, int column);
  void print(std::string_view text, bool end_line);
  void line_end();
  void clear();

  // Grows with every change of a cell or the cursor, so a renderer can tell cheaply
  // whether anything is left to show.
  std::uint64_t version() const { return version_; }
  // Bells rung by character 7 since the last call.
  int take_bells();

  // The glyphs as 25 lines of UTF-8 text, for test failure messages and debugging.
  std::string dump_text() const;

 private:
  void write_glyph(std::uint8_t glyph);
  void act_on_control(std::uint8_t character);
  void scroll_up();
  Cell& mutable_cell(int row, int column);

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  Attribute colour_{};
  std::uint64_t version_ = 0;
  int bells_ = 0;
};

}  // namespace ombrelix::platform
