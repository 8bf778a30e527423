#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

  // Inline: the terminal device copies all 2,000 cells for each frame it renders.
  const Cell& cell(int row, int column) const {
    if (!on_screen(row, column))
      refuse_cell();
    return cells_[cell_index(row, column)];
  }
  int cursor_row() const { return cursor_row_; }
  // 1-81; 81 means "past the right edge", reached only by writing in column 80.
  int cursor_column() const { return cursor_column_; }
  Attribute colour() const { return colour_; }

  // Whether set_colour takes these numbers.
  static bool is_colour(int foreground, int background) {
    return foreground >= 0 && foreground <= kLastForeground && background >= 0 &&
           background <= kLastBackground;
  }
  // Raise error 5 outside foreground 0-31, background 0-15.
  void set_colour(int foreground, int background) {
    if (!is_colour(foreground, background))
      refuse();
    colour_.foreground = static_cast<std::uint8_t>(foreground & 0x0F);
    colour_.background = static_cast<std::uint8_t>(background & 0x07);
    colour_.blink = (foreground & kBlinkFlag) != 0;
    ++version_;
  }
  // Raises error 5 outside rows 1-25, columns 1-80.
  void move_cursor(int row, int column) {
    if (!on_screen(row, column))
      refuse();
    cursor_row_ = row;
    cursor_column_ = column;
    ++version_;
  }
  void print(std::string_view text, bool end_line);
  // The same as print, one character after the other: the reference print is held to.
  void print_stepwise(std::string_view text, bool end_line);
  // The same as move_cursor(row, column) then print of the one glyph with a line end, in
  // every effect and error: how a cell of the progress bar or of a panel's column is drawn,
  // once per line of a scan. Above row 24 the line end cannot scroll and a column 1-80 always
  // fits one glyph, so a glyph that is no control character is simply written.
  void print_glyph_line(int row, int column, std::uint8_t glyph) {
    if (!is_plain_glyph_line(row, column, glyph)) {
      move_and_print_one(row, column, glyph);
      return;
    }
    const Cell cell{glyph, colour_};
    cursor_row_ = row + 1;
    cursor_column_ = 1;
    version_ += 3;  // the move, the glyph and the line end
    cells_[cell_index(row, column)] = cell;
  }
  // Whether print_glyph_line(row, column, glyph) can neither fail, scroll nor act on a control
  // character: it writes the glyph and leaves the cursor at the start of the next row.
  static bool is_plain_glyph_line(int row, int column, std::uint8_t glyph) {
    return row >= 1 && row < kScrollRows && column >= 1 && column <= kScreenColumns &&
           !acts_instead_of_printing(glyph);
  }
  // The same as print_glyph_line on each row from top to bottom.
  void print_glyph_column(int column, int top, int bottom, std::uint8_t glyph);
  void line_end();
  void clear();
  // Row 25 holds `text` alone, in `attribute`, each byte as its glyph, cut at column 80 and
  // blank after it; the cursor and the current colour stay as they are. Row 25 never scrolls
  // and lies below everything the program draws. What the row showed before the first such
  // text is kept until restore_last_row puts it back (or a clear makes it moot).
  void replace_last_row(std::string_view text, Attribute attribute);
  void restore_last_row();

  // Grows with every change of a cell or the cursor, so a renderer can tell cheaply
  // whether anything is left to show.
  std::uint64_t version() const { return version_; }
  // Bells rung by character 7 since the last call.
  int take_bells() {
    const int rung = bells_;
    bells_ = 0;
    return rung;
  }

  // The glyphs as 25 lines of UTF-8 text, for test failure messages and debugging.
  std::string dump_text() const;

 private:
  static constexpr int kLastForeground = 31;
  static constexpr int kLastBackground = 15;
  static constexpr int kBlinkFlag = 16;

  static bool on_screen(int row, int column) {
    return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
  }
  static std::size_t cell_index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  // Bell, tab, line feed, home, form feed, carriage return and the four cursor moves.
  static bool acts_instead_of_printing(std::uint8_t character) {
    constexpr std::uint32_t kActing = 1u << 7 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 12 |
                                      1u << 13 | 1u << 28 | 1u << 29 | 1u << 30 | 1u << 31;
    return character < 32 && ((kActing >> character) & 1u) != 0;
  }
  [[noreturn]] static void refuse();       // error 5
  [[noreturn]] static void refuse_cell();  // std::out_of_range
  void move_and_print_one(int row, int column, std::uint8_t character);
  void print_characters(std::string_view text);
  void write_glyph(std::uint8_t glyph);
  void act_on_control(std::uint8_t character);
  void scroll_up();
  Cell& mutable_cell(int row, int column);

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  std::optional<std::array<Cell, kScreenColumns>> last_row_before_;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  Attribute colour_{};
  std::uint64_t version_ = 0;
  int bells_ = 0;
};

}  // namespace ombrelix::platform
