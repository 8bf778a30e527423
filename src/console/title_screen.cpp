#include "console/title_screen.h"

namespace ombrelix::console {

void show_title_screen(platform::Services&) {}

}  // namespace ombrelix::console
