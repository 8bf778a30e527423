#pragma once

#include "platform/services.h"

namespace ombrelix::console {

// The opening screen: backdrop, sunken frames, progress troughs, logo box and animation.
// Leaves the colour at 4 on 0.
void show_title_screen(platform::Services& services);

}  // namespace ombrelix::console
