#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_model.h"

namespace ombrelix::platform::terminal {

// How glyphs reach the terminal: as UTF-8 characters, or as ASCII stand-ins where the
// terminal's character set has no room for them.
enum class GlyphSet { kUtf8, kAscii };

// One picture of the screen: every cell and the cursor, as the model holds them.
struct Frame {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};
  int cursor_row = 1;
  int cursor_column = 1;

  static Frame of(const ScreenModel& screen);
  const Cell& cell(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
  Cell& cell(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
  }
};

struct TerminalSize {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Turns the screen model into terminal bytes. It remembers what the terminal shows (the
// shadow) and sends only the cells that differ, so a frame that was never sent costs nothing
// later: the next one carries its changes too. Only absolute cursor moves, full-form colour
// sequences, glyphs and cursor show/hide are sent, with autowrap off (the caller's duty), so
// the result does not depend on the terminal's idea of tabs, margins or erase colours.
class Renderer {
 public:
  explicit Renderer(GlyphSet glyphs) : glyphs_(glyphs) {}

  // The bytes that bring the terminal from what it shows to `screen`.
  std::string render(const ScreenModel& screen) { return render(Frame::of(screen)); }
  std::string render(const Frame& frame);
  // The terminal no longer shows what the shadow says (first paint, resize, after a stop):
  // the next render clears it and paints every cell.
  void invalidate();
  // A new terminal size; a size of 0 means unknown and is taken to fit.
  void resize(TerminalSize size);
  bool screen_fits() const;
  // True while the terminal waits for a full repaint (or for the too-small notice).
  bool needs_repaint() const { return screen_fits() ? !shown_valid_ : !notice_shown_; }

  // The text shown instead of the screen while the terminal is too small.
  static std::string too_small_notice(TerminalSize size);
  // The notice in lines that fit a terminal `columns` wide, down to 20.
  static std::vector<std::string> notice_lines(const std::string& text, int columns);

 private:
  void paint_cell(std::string& out, int row, int column, const Cell& cell);
  void move_to(std::string& out, int row, int column);
  std::string notice() const;

  GlyphSet glyphs_;
  TerminalSize size_;
  Frame shown_;
  bool shown_valid_ = false;
  bool notice_shown_ = false;
  // Where the bytes sent so far leave the terminal's cursor and pen; unknown after anything
  // the renderer does not track exactly.
  std::optional<std::pair<int, int>> position_;
  std::optional<std::pair<Attribute, bool>> pen_;
};

}  // namespace ombrelix::platform::terminal
