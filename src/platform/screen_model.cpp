/*
 * Applies text and control bytes to a grid of cells, a cursor and a change counter. Printed text
 * first passes a fit test that may start a new line, then lands in the cells as runs of glyphs,
 * while control bytes move the cursor or clear. Every path that leaves a row goes through the same
 * line end, which scrolls rows 1-24 when needed. The run and column paths grow the version by
 * exactly what single steps would add, so their results stay equal.
 */
#include "platform/screen_model.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/error.h"

namespace ombrelix::platform {
namespace {

// Column 81 is a resting place after a glyph in column 80: the line end waits for the next glyph,
// so a full row does not scroll by itself.
constexpr int kPastRightEdge = kScreenColumns + 1;
constexpr int kTabWidth = 8;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;

}  // namespace

ScreenModel::ScreenModel() = default;

void ScreenModel::refuse_cell() {
  throw std::out_of_range("screen cell outside 25 x 80");
}

Cell& ScreenModel::mutable_cell(int row, int column) {
  return cells_[cell_index(row, column)];
}

void ScreenModel::refuse() {
  throw Error(kIllegalFunctionCall);
}

void ScreenModel::print(std::string_view text, bool end_line) {
  // From column 71 there is room for 10 bytes: a text of 10 stays, one of 11 starts on the next
  // row. Control characters count towards the length. In column 1 a longer text is not moved but
  // split at the edge.
  const int room = kPastRightEdge - cursor_column_;
  if (static_cast<int>(text.size()) > room && cursor_column_ != 1)
    line_end();
  print_characters(text);
  if (end_line)
    line_end();
}

// Each run of glyphs is written as far as the row reaches, with the version grown by one per
// glyph; the cursor past the right edge and control characters are met as one at a time.
void ScreenModel::print_characters(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto first = static_cast<std::uint8_t>(text[at]);
    if (acts_instead_of_printing(first)) {
      act_on_control(first);
      ++at;
      continue;
    }
    // Done only once a glyph is due, so a control character met in column 81 acts from there.
    // Afterwards at least one column is free and the first byte is a glyph, so each round
    // advances.
    if (cursor_column_ == kPastRightEdge)
      line_end();
    const Attribute colour = colour_;
    // For 100 bytes from column 1 this stops at 80; the next round ends the line and writes the
    // other 20.
    const std::size_t end =
        std::min(text.size(), at + static_cast<std::size_t>(kPastRightEdge - cursor_column_));
    Cell* cell = &cells_[cell_index(cursor_row_, cursor_column_)];
    std::size_t next = at;
    for (; next < end; ++next) {
      const auto glyph = static_cast<std::uint8_t>(text[next]);
      if (acts_instead_of_printing(glyph))
        break;
      *cell++ = Cell{glyph, colour};
    }
    cursor_column_ += static_cast<int>(next - at);
    version_ += next - at;
    at = next;
  }
}

void ScreenModel::print_stepwise(std::string_view text, bool end_line) {
  const int room = kPastRightEdge - cursor_column_;
  if (static_cast<int>(text.size()) > room && cursor_column_ != 1)
    line_end();
  for (const char character : text) {
    const auto byte = static_cast<std::uint8_t>(character);
    if (acts_instead_of_printing(byte)) {
      act_on_control(byte);
    } else {
      write_glyph(byte);
    }
  }
  if (end_line)
    line_end();
}

void ScreenModel::move_and_print_one(int row, int column, std::uint8_t character) {
  move_cursor(row, column);
  const auto text = static_cast<char>(character);
  print(std::string_view(&text, 1), true);
}

void ScreenModel::print_glyph_column(int column, int top, int bottom, std::uint8_t glyph) {
  // The direct path needs every row to be free of errors, scrolling and control characters. A
  // bottom of 24 is excluded because its line end would scroll. With top below bottom the loop
  // runs zero times and the cursor stays put.
  const bool each_row_plainly = top > bottom || top < 1 || bottom >= kScrollRows || column < 1 ||
                                column > kScreenColumns || acts_instead_of_printing(glyph);
  if (each_row_plainly) {
    for (int row = top; row <= bottom; ++row)
      print_glyph_line(row, column, glyph);
    return;
  }
  const Cell cell{glyph, colour_};
  for (int row = top; row <= bottom; ++row)
    cells_[cell_index(row, column)] = cell;
  // Each row sets its own position, so only the last one shows: rows 5 to 7 leave the cursor at
  // row 8, column 1, and add 9 to the version.
  cursor_row_ = bottom + 1;
  cursor_column_ = 1;
  version_ += 3 * static_cast<std::uint64_t>(bottom - top + 1);  // move, glyph, line end
}

void ScreenModel::write_glyph(std::uint8_t glyph) {
  if (cursor_column_ == kPastRightEdge)
    line_end();
  mutable_cell(cursor_row_, cursor_column_) = Cell{glyph, colour_};
  ++cursor_column_;
  ++version_;
}

void ScreenModel::replace_last_row(std::string_view text, Attribute attribute) {
  // Saved only for the first text; saving again would overwrite the program's row with the
  // previous message.
  if (!last_row_before_) {
    last_row_before_.emplace();
    for (int column = 1; column <= kScreenColumns; ++column)
      (*last_row_before_)[static_cast<std::size_t>(column - 1)] = cell(kScreenRows, column);
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    const auto at = static_cast<std::size_t>(column - 1);
    const auto glyph = at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '};
    mutable_cell(kScreenRows, column) = Cell{glyph, attribute};
  }
  ++version_;
}

void ScreenModel::restore_last_row() {
  if (!last_row_before_)
    return;
  for (int column = 1; column <= kScreenColumns; ++column)
    mutable_cell(kScreenRows, column) = (*last_row_before_)[static_cast<std::size_t>(column - 1)];
  // Emptied so that a second restore does nothing and the next replacement saves the row afresh.
  last_row_before_.reset();
  ++version_;
}

void ScreenModel::line_end() {
  // A line end on row 25 also scrolls rows 1-24 and brings the cursor back to row 24.
  if (cursor_row_ >= kScrollRows) {
    scroll_up();
    cursor_row_ = kScrollRows;
  } else {
    ++cursor_row_;
  }
  cursor_column_ = 1;
  ++version_;
}

void ScreenModel::scroll_up() {
  // Rows are copied from the top down, so each is read before it is overwritten; the other way
  // round, row 24 would fill them all.
  for (int row = 1; row < kScrollRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      mutable_cell(row, column) = mutable_cell(row + 1, column);
    }
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    mutable_cell(kScrollRows, column) = Cell{' ', colour_};
  }
}

// The cases must cover what acts_instead_of_printing lists, or a listed byte would vanish in the
// default. Cases that return either leave the screen alone or grow the version through write_glyph
// or line_end; the others count one change even if the cursor was already at its limit.
void ScreenModel::act_on_control(std::uint8_t character) {
  switch (character) {
    case kBell:
      ++bells_;
      return;
    case kTab:
      // A tab writes blanks, so at least one blank lands even in column 80.
      do {
        // From column 1 this writes eight blanks and stops at column 9. From column 81 the first
        // blank ends the line, and the tab runs to column 9 of the new row.
        write_glyph(' ');
      } while ((cursor_column_ - 1) % kTabWidth != 0);
      return;
    case kLineFeed:
    case kCarriageReturn:
      line_end();
      return;
    case kHome:
      cursor_row_ = 1;
      cursor_column_ = 1;
      break;
    case kFormFeed:
      // Row 25 and its saved copy are left alone here, unlike in clear.
      for (int row = 1; row <= kScrollRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
          mutable_cell(row, column) = Cell{' ', colour_};
        }
      }
      cursor_row_ = 1;
      cursor_column_ = 1;
      break;
    case kCursorRight:
      // From column 80 or 81 this goes to the start of the next row, but on row 24 it stays, as
      // cursor moves never scroll.
      if (cursor_column_ < kScreenColumns) {
        ++cursor_column_;
      } else if (cursor_row_ < kScrollRows) {
        ++cursor_row_;
        cursor_column_ = 1;
      }
      break;
    case kCursorLeft:
      if (cursor_column_ > 1) {
        cursor_column_ = std::min(cursor_column_ - 1, kScreenColumns);
      } else if (cursor_row_ > 1) {
        --cursor_row_;
        cursor_column_ = kScreenColumns;
      }
      break;
    case kCursorUp:
      if (cursor_row_ > 1)
        --cursor_row_;
      break;
    case kCursorDown:
      if (cursor_row_ < kScrollRows)
        ++cursor_row_;
      break;
    default:
      return;
  }
  ++version_;
}

void ScreenModel::clear() {
  cells_.fill(Cell{' ', colour_});
  // The saved row is dropped too, or a later restore would bring back text from before the clear.
  last_row_before_.reset();
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++version_;
}

std::string ScreenModel::dump_text() const {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Trailing blanks are kept, so each line holds 80 glyphs, though possibly more than 80
      // bytes.
      text += cp437_to_utf8(cell(row, column).glyph);
    }
    text += '\n';
  }
  return text;
}

}  // namespace ombrelix::platform
