#pragma once

#include <string_view>

#include "platform/services.h"

namespace ombrelix::console {

// A line of up to 58 characters on the notice row, for 3 seconds (a key shortens them), then
// blanked again: what the start did with a store folder an interrupted run left.
void show_recovery_notice(platform::Services& services, std::string_view text);

}  // namespace ombrelix::console
