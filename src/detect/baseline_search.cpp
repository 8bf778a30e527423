#include "detect/baseline_search.h"

#include "detect/baseline_preload.h"
#include "detect/indexed_search.h"

namespace ombrelix::detect {

std::unique_ptr<BaselineSearch> make_baseline_search(platform::Services& services,
                                                     std::string_view baseline_path,
                                                     BaselinePreload* preload) {
  return std::make_unique<IndexedSearch>(services, baseline_path, IndexedSearch::Options{},
                                         preload);
}

std::unique_ptr<BaselinePreload> preload_baseline(platform::Services& services,
                                                  std::string_view dos_path) {
  return std::make_unique<BaselinePreload>(
      services, dos_path, IndexedSearch::preload_options(IndexedSearch::Options{}));
}

}  // namespace ombrelix::detect
