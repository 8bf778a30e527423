#pragma once

#include <string_view>

#include "platform/screen_model.h"

namespace ombrelix::platform::terminal {

// Draws a text on the model at a place and in a colour, as the program's screens do.
inline void put(ScreenModel& model, int row, int column, std::string_view text, int foreground = 7,
                int background = 0) {
  model.set_colour(foreground, background);
  model.move_cursor(row, column);
  model.print(text, false);
}

}  // namespace ombrelix::platform::terminal
