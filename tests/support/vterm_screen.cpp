/*
 * Plays terminal output into a libvterm emulator and reads the resulting screen back for
 * comparison with a model frame. Bytes enter through feed, libvterm updates its own screen and
 * reports cursor visibility through a callback, and cell turns one libvterm cell into a character
 * with text-mode colours. The row, whole-screen and difference texts all read through cell, so
 * callers count rows and columns from 1 while libvterm counts from 0.
 */
#include "support/vterm_screen.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "platform/cp437.h"
#include "platform/terminal/renderer.h"

namespace ombrelix::platform::terminal {
namespace {

// ANSI numbers have red in bit 0 and blue in bit 2, text mode the reverse: ANSI 1 (red) becomes 4
// and ANSI 3 (yellow) becomes 6.
constexpr std::array<int, 8> kDosOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

int dos_colour_of(VTermColor colour) {
  // Tested first because libvterm flags a default colour on top of its RGB or indexed value, which
  // would otherwise be taken for an explicit one.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  // -2 marks an explicit colour outside the sixteen, kept apart from the default's -1.
  if (!VTERM_COLOR_IS_INDEXED(&colour))
    return -2;
  const int index = colour.indexed.idx;
  if (index >= 16)
    return -2;
  // Index 9, bright red, gives 4 + 8 = 12.
  return kDosOfAnsi[index & 7] + (index >= 8 ? 8 : 0);
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns)
    : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.settermprop = &VtermScreen::on_property;
  // libvterm keeps both pointers, so the object must stay at one address. They are set before the
  // reset so that the properties it sets reach on_property.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(vterm_);
}

int VtermScreen::on_property(VTermProp property, VTermValue* value, void* user) {
  if (property == VTERM_PROP_CURSORVISIBLE) {
    static_cast<VtermScreen*>(user)->cursor_visible_ = value->boolean != 0;
  }
  return 1;
}

void VtermScreen::feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::resize(int rows, int columns) {
  // Kept in step with libvterm because row_text and text loop up to these sizes.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

VtermScreen::ShownCell VtermScreen::cell(int row, int column) const {
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ShownCell shown;
  // A cell never written holds 0 and reads as a blank.
  shown.character = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  shown.foreground = dos_colour_of(raw.fg);
  shown.background = dos_colour_of(raw.bg);
  shown.blink = raw.attrs.blink != 0;
  shown.reverse = raw.attrs.reverse != 0;
  return shown;
}

int VtermScreen::cursor_row() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int VtermScreen::cursor_column() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

std::string VtermScreen::row_text(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column)
    text += utf8_of(cell(row, column).character);
  return text;
}

std::string VtermScreen::text() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row)
    text += row_text(row) + '\n';
  return text;
}

char32_t expected_code_point(std::uint8_t glyph) {
  if (glyph == 0)
    return U' ';
  return decode_utf8(cp437_to_utf8(glyph)).value_or(U'?');
}

std::string differences(const Frame& model, const VtermScreen& shown) {
  std::ostringstream out;
  int reported = 0;
  constexpr int kMostReported = 5;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = model.cell(row, column);
      const VtermScreen::ShownCell seen = shown.cell(row, column);
      const bool same = seen.character == expected_code_point(cell.glyph) &&
                        seen.foreground == cell.attribute.foreground &&
                        seen.background == cell.attribute.background &&
                        seen.blink == cell.attribute.blink && !seen.reverse;
      // The count rises only for a differing cell, so the first five are described and later ones
      // are passed over.
      if (same || ++reported > kMostReported)
        continue;
      out << "cell " << row << ',' << column << ": model glyph " << int{cell.glyph} << " fg "
          << int{cell.attribute.foreground} << " bg " << int{cell.attribute.background} << " blink "
          << cell.attribute.blink << "; shown U+" << std::hex
          << static_cast<unsigned>(seen.character) << std::dec << " fg " << seen.foreground
          << " bg " << seen.background << " blink " << seen.blink << " reverse " << seen.reverse
          << '\n';
    }
  }
  // The model's cursor may stand past the last column, while a terminal holds its own on that
  // column until the next character wraps.
  const int visible_column = std::min(model.cursor_column, kScreenColumns);
  if (shown.cursor_row() != model.cursor_row || shown.cursor_column() != visible_column) {
    out << "cursor: model " << model.cursor_row << ',' << model.cursor_column << " shown "
        << shown.cursor_row() << ',' << shown.cursor_column() << '\n';
  }
  return out.str();
}

}  // namespace ombrelix::platform::terminal
