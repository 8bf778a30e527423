/*
 * Picks the concrete search behind the interface in one place, so callers hold only a
 * BaselineSearch they own.
 */
#include "detect/baseline_search.h"

#include "detect/indexed_search.h"

namespace ombrelix::detect {

std::unique_ptr<BaselineSearch> make_baseline_search(platform::Services& services,
                                                     std::string_view baseline_path) {
  return std::make_unique<IndexedSearch>(services, baseline_path);
}

}  // namespace ombrelix::detect
