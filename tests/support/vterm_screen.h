#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

#include "platform/screen_model.h"
#include "platform/terminal/renderer.h"

namespace ombrelix::platform::terminal {

// A terminal emulator in the test process: bytes go in, cells come out, with colours turned
// back into text-mode colour numbers so they compare with the model directly.
class VtermScreen {
 public:
  struct ShownCell {
    char32_t character = ' ';
    int foreground = -1;  // text-mode colour, -1 for the terminal's default
    int background = -1;
    bool blink = false;
    bool reverse = false;
  };

  explicit VtermScreen(int rows = kScreenRows, int columns = kScreenColumns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);

  ShownCell cell(int row, int column) const;  // rows and columns from 1
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  // One row as UTF-8 text, trailing blanks kept.
  std::string row_text(int row) const;
  std::string text() const;  // all rows, one per line

 private:
  static int on_property(VTermProp property, VTermValue* value, void* user);

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int rows_;
  int columns_;
  bool cursor_visible_ = true;
};

// The code point a code page 437 glyph must show as.
char32_t expected_code_point(std::uint8_t glyph);

// The first differences between the model's cells and cursor and what the terminal shows,
// empty when they agree on every cell (glyph, colours, blink) and the cursor.
std::string differences(const Frame& model, const VtermScreen& shown);
inline std::string differences(const ScreenModel& model, const VtermScreen& shown) {
  return differences(Frame::of(model), shown);
}

}  // namespace ombrelix::platform::terminal
