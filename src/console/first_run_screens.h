#pragma once

#include <string>

#include "platform/services.h"

// The screens of a first run: the disclaimer with its question.
namespace ombrelix::console {

// Shows the disclaimer in the inner panel and waits for one key; a key already waiting is
// the answer at once. True when the answer is anything but Escape.
bool disclaimer_accepted(platform::Services& services);

// The disclaimer's texts as lines of plain text, without the screen's indents, a blank line
// where the screen leaves a row empty. The question at its end is left out: text has nobody
// to answer it.
std::string disclaimer_text();

}  // namespace ombrelix::console
