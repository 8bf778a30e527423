/*
 * Formats the two control sequences whose numbers vary, returning them as strings without checking
 * ranges.
 */
#include "platform/terminal/sequences.h"

namespace ombrelix::platform::terminal {

std::string cursor_position(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

std::string select_graphic_rendition(int foreground, int background, bool blink, bool reverse) {
  // Foreground 37, background 44 and blink give ESC[0;37;44;5m; the leading 0 ends any earlier
  // reverse.
  std::string sequence = "\x1b[0;";
  sequence += std::to_string(foreground);
  sequence += ';';
  sequence += std::to_string(background);
  if (blink)
    sequence += ";5";
  if (reverse)
    sequence += ";7";
  sequence += 'm';
  return sequence;
}

}  // namespace ombrelix::platform::terminal
