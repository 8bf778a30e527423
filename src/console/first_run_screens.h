#pragma once

#include <string>

#include "platform/services.h"

// The screens of a first run: the disclaimer with its question, then the setup's messages.
namespace ombrelix::console {

// Shows the disclaimer in the inner panel and waits for one key; a key already waiting is
// the answer at once. True when the answer is anything but Escape.
bool disclaimer_accepted(platform::Services& services);

// The disclaimer's texts as lines of plain text, without the screen's indents, a blank line
// where the screen leaves a row empty. The question at its end is left out: text has nobody
// to answer it.
std::string disclaimer_text();

// The setup begins: inner panel cleared, result panel, the rule on row 5 and
// "    starting first setup ...  ".
void show_setup_starting(platform::Services& services);
// The first snapshots are taken: result panel, row 18 blanked, "  Windows system mirrored.".
void show_system_mirrored(platform::Services& services);
// The setup's last words: "Process complete." and where the logs are kept.
void show_setup_complete(platform::Services& services);

}  // namespace ombrelix::console
