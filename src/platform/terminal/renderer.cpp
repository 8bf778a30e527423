/*
 * Turns frames into the bytes that bring the terminal up to date. shown_ records the cells last
 * sent, so that only differences are painted, while position_ and pen_ record the terminal's
 * cursor and colours, so that needless moves and colour changes are left out. These records are
 * updated as the bytes are made, so each returned string must reach the terminal, or invalidate
 * must be called to force a full repaint. A terminal that is too small gets a centred notice in
 * place of the frame.
 */
#include "platform/terminal/renderer.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/ascii_stand_in.h"
#include "platform/terminal/colour_codes.h"
#include "platform/terminal/sequences.h"

namespace ombrelix::platform::terminal {
namespace {

// The start of every full repaint: defaults, home, a blank screen.
std::string reset_and_clear() {
  std::string sequence(kResetAttributes);
  sequence += kCursorHome;
  sequence += kClearScreen;
  return sequence;
}

// The words of a text, a size such as "80 x 25" taken as one word.
std::vector<std::string> words_keeping_sizes(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos)
      end = text.size();
    std::string word = text.substr(start, end - start);
    // An "x" joins its neighbours only with a word before it and text after it: "is 70 x 20" gives
    // "is" and "70 x 20".
    const bool is_times = word == "x" && !words.empty() && end < text.size();
    if (is_times) {
      std::size_t after = text.find(' ', end + 1);
      if (after == std::string::npos)
        after = text.size();
      words.back() += " x " + text.substr(end + 1, after - end - 1);
      end = after;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
    }
    start = end + 1;
  }
  return words;
}

}  // namespace

// At 40 columns, the notice for a 40 x 20 terminal breaks before "80 x 25;", which would make 46
// characters, and again after the semicolon: three lines. A word wider than the terminal gets a
// line of its own, uncut.
std::vector<std::string> Renderer::notice_lines(const std::string& text, int columns) {
  if (columns <= 0 || static_cast<int>(text.size()) <= columns)
    return {text};
  // Too wide for one line: a new line after the semicolon, and between words where needed.
  std::vector<std::string> lines{""};
  bool after_semicolon = false;
  for (const std::string& word : words_keeping_sizes(text)) {
    std::string& line = lines.back();
    const bool fits = static_cast<int>(line.size() + 1 + word.size()) <= columns;
    if (line.empty()) {
      line = word;
    } else if (fits && !after_semicolon) {
      line += " " + word;
    } else {
      // Adding a line may move the others in memory, so the reference taken above must not be used
      // after this.
      lines.push_back(word);
    }
    after_semicolon = word.ends_with(';');
  }
  return lines;
}

bool Renderer::screen_fits() const {
  // A size of zero or less is taken as unknown and counts as fitting.
  const bool rows_fit = size_.rows <= 0 || size_.rows >= kScreenRows;
  const bool columns_fit = size_.columns <= 0 || size_.columns >= kScreenColumns;
  return rows_fit && columns_fit;
}

// Clearing both flags makes the next render send something whatever the size: a full repaint or
// the notice again.
void Renderer::invalidate() {
  shown_valid_ = false;
  notice_shown_ = false;
}

void Renderer::resize(TerminalSize size) {
  size_ = size;
  invalidate();
}

std::string Renderer::too_small_notice(TerminalSize size) {
  return "Ombrelix needs a terminal of at least 80 x 25; this one is " +
         std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

Frame Frame::of(const ScreenModel& screen) {
  Frame frame;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      frame.cell(row, column) = screen.cell(row, column);
    }
  }
  frame.cursor_row = screen.cursor_row();
  frame.cursor_column = screen.cursor_column();
  return frame;
}

std::string Renderer::render(const Frame& frame) {
  if (!screen_fits()) {
    // The notice is sent once and then left alone until invalidate or resize clears the flag.
    if (notice_shown_)
      return {};
    notice_shown_ = true;
    // The notice wipes the frame off the terminal, so the recorded cells no longer hold.
    shown_valid_ = false;
    position_.reset();
    pen_.reset();
    return notice();
  }
  notice_shown_ = false;

  std::string out;
  const bool repaint = !shown_valid_;
  if (repaint) {
    out += reset_and_clear();
    // Clearing leaves the cursor at the top left, so the first cell needs no move. The empty pen
    // makes that cell send its colours.
    position_ = std::pair{1, 1};
    pen_.reset();
  }
  bool cursor_hidden = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = frame.cell(row, column);
      Cell& shown = shown_.cell(row, column);
      if (!repaint && shown == cell)
        continue;
      // The cursor is hidden at the first cell that differs, so a frame with no changes adds no
      // bytes at all.
      if (!cursor_hidden) {
        out += kHideCursor;
        cursor_hidden = true;
      }
      paint_cell(out, row, column, cell);
      shown = cell;
    }
  }
  shown_valid_ = true;

  // The visible cursor stays in column 80 while the model's stands past the edge.
  const int cursor_row = frame.cursor_row;
  const int cursor_column = std::min(frame.cursor_column, kScreenColumns);
  // Painting has moved the terminal's cursor, so it must be put back even when the frame's cursor
  // stands where it stood before.
  if (cursor_hidden || cursor_row != shown_.cursor_row || cursor_column != shown_.cursor_column) {
    move_to(out, cursor_row, cursor_column);
    shown_.cursor_row = cursor_row;
    shown_.cursor_column = cursor_column;
  }
  if (cursor_hidden)
    out += kShowCursor;
  return out;
}

void Renderer::paint_cell(std::string& out, int row, int column, const Cell& cell) {
  move_to(out, row, column);
  std::string_view glyph;
  bool reverse = false;
  char stand_in = ' ';
  if (glyphs_ == GlyphSet::kUtf8 && cell.glyph != 0) {
    glyph = cp437_to_utf8(cell.glyph);
  } else {
    const StandIn ascii = ascii_stand_in(cell.glyph);
    stand_in = ascii.character;
    reverse = ascii.reverse;
    glyph = std::string_view(&stand_in, 1);
  }
  const std::pair pen{cell.attribute, reverse};
  // The reverse flag is part of the comparison, as two cells of one attribute can still need
  // different sequences.
  if (pen_ != pen) {
    out += sgr_sequence(cell.attribute, reverse);
    pen_ = pen;
  }
  out += glyph;
  // With autowrap off the cursor stays on the last column after writing there; rather than
  // rely on that, the next cell is placed afresh.
  if (column < kScreenColumns) {
    position_ = std::pair{row, column + 1};
  } else {
    position_.reset();
  }
}

void Renderer::move_to(std::string& out, int row, int column) {
  // An empty position_ equals no cell, so an unknown cursor place leads to a move.
  if (position_ == std::pair{row, column})
    return;
  out += cursor_position(row, column);
  position_ = std::pair{row, column};
}

std::string Renderer::notice() const {
  const std::vector<std::string> lines = notice_lines(too_small_notice(size_), size_.columns);
  std::string out = reset_and_clear();
  const int rows = size_.rows > 0 ? size_.rows : kScreenRows;
  const int shown = std::min(rows, static_cast<int>(lines.size()));
  // Three lines on 20 rows start at (20 - 3) / 2 + 1 = 9. If there are more lines than rows, the
  // last ones are left out.
  const int first_row = (rows - shown) / 2 + 1;
  for (int i = 0; i < shown; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const int free_columns = size_.columns - static_cast<int>(line.size());
    const int column = std::max(1, free_columns / 2 + 1);
    // Cuts the line at the right edge: at 40 columns a line of 19 starts in column 11 and has room
    // for 30.
    const auto room = static_cast<std::size_t>(std::max(0, size_.columns - column + 1));
    out += cursor_position(first_row + i, column) + line.substr(0, room);
  }
  return out;
}

}  // namespace ombrelix::platform::terminal
