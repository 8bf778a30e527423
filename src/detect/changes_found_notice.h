#pragma once

#include <string_view>

#include "platform/services.h"

namespace ombrelix::detect {

// The notice a settings or registry comparison shows on row 18 for every finding.
struct ChangesFoundNotice {
  std::string_view text;
  int column;
};

inline constexpr ChangesFoundNotice kWinIniNotice{"Changes found in Win.ini ", 30};
inline constexpr ChangesFoundNotice kSystemIniNotice{"Changes found in System.ini ", 27};
inline constexpr ChangesFoundNotice kRegistryNotice{"Changes found in Win registry ", 26};

void show_changes_found(platform::Services& services, const ChangesFoundNotice& notice);

}  // namespace ombrelix::detect
