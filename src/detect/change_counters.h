#pragma once

#include <string_view>

#include "platform/services.h"

namespace ombrelix::detect {

// Where a directory's change counters stand: rows 14-16 from its column.
struct CounterPlace {
  int column;
  std::string_view heading;
};

// The heading and "new files or changes =" with the count to show.
void show_new_file_counters(platform::Services& services, const CounterPlace& place,
                            float new_or_changed);

// The heading, the new-or-changed count as it stands and "size variation =" with the count
// to show.
void show_size_variation_counters(platform::Services& services, const CounterPlace& place,
                                  float new_or_changed, float size_variations);

}  // namespace ombrelix::detect
