// Print text on the screen model from any position and colour: the cursor never leaves the
// screen, and row 25 changes only when the text is printed on it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrelix::platform;
  if (size < 4)
    return 0;
  ScreenModel screen;
  screen.set_colour(data[0] % 32, data[1] % 16);
  const int row = 1 + data[2] % kScreenRows;
  screen.move_cursor(row, 1 + data[3] % kScreenColumns);
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  std::string bottom;
  for (int column = 1; column <= kScreenColumns; ++column)
    bottom += static_cast<char>(screen.cell(kScreenRows, column).glyph);
  screen.print(text, (data[0] & 0x80) != 0);
  if (screen.cursor_row() < 1 || screen.cursor_row() > kScreenRows || screen.cursor_column() < 1 ||
      screen.cursor_column() > kScreenColumns + 1)
    std::abort();
  if (row != kScreenRows) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (static_cast<char>(screen.cell(kScreenRows, column).glyph) != bottom[column - 1])
        std::abort();
    }
  }
  return 0;
}
