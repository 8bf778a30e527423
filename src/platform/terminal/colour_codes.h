#pragma once

#include <string>

#include "platform/screen_model.h"

namespace ombrelix::platform::terminal {

// The ANSI colour index (0-7) of a text-mode colour's low three bits. The text-mode palette
// counts blue-green-red, ANSI red-green-blue, so 1 (blue) is ANSI 4 and 4 (red) is ANSI 1.
int ansi_index(int dos_colour);

// The one full-form select-graphic-rendition sequence for an attribute: it resets every
// mode first, so the terminal's state never depends on what came before. `reverse` swaps
// the colours, for stand-ins of glyphs that fill the cell with the foreground colour.
std::string sgr_sequence(Attribute attribute, bool reverse = false);

}  // namespace ombrelix::platform::terminal
