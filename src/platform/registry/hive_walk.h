#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/registry/hive_image.h"

namespace ombrelix::platform::registry {

// Marks each key record as it is reached, so that a link back into the tree (a sibling ring,
// a child link to the key itself or to an ancestor, two keys sharing one record) is caught
// the moment it is followed.
class VisitedRecords {
 public:
  explicit VisitedRecords(const HiveImage& hive) : hive_(hive), seen_(hive.key_area_size() / 4) {}

  void enter(std::uint32_t link, std::uint32_t from) {
    std::vector<bool>::reference seen = seen_[link / 4];
    if (seen) {
      char text[64];
      std::snprintf(text, sizeof text, "key record at 0x%zX closes a loop",
                    hive_.record_file_offset(from));
      hive_.damaged(text);
    }
    seen = true;
  }

 private:
  const HiveImage& hive_;
  std::vector<bool> seen_;
};

// Calls visit(depth, record) for every key, root first (depth 0), each key before its
// subkeys, subkeys in stored order. Iterative, so deep trees need no stack; each record is
// reached at most once, so the walk is linear in the number of keys.
template <class Visit>
void walk_keys(const HiveImage& hive, Visit&& visit) {
  VisitedRecords visited(hive);
  visited.enter(hive.root_link(), hive.root_link());
  KeyRecord current = hive.key_record(hive.root_link());
  std::vector<KeyRecord> ancestors;
  visit(std::size_t{0}, current);
  for (;;) {
    std::uint32_t next = kNoLink;
    if (current.first_child != kNoLink) {
      ancestors.push_back(current);
      next = current.first_child;
    } else {
      // Climb until a key with a further sibling; the root's siblings are not part of it.
      while (!ancestors.empty() && current.next_sibling == kNoLink) {
        current = ancestors.back();
        ancestors.pop_back();
      }
      if (ancestors.empty()) {
        return;
      }
      next = current.next_sibling;
    }
    visited.enter(next, current.link);
    current = hive.key_record(next);
    visit(ancestors.size(), current);
  }
}

}  // namespace ombrelix::platform::registry
