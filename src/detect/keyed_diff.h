#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "detect/change.h"
#include "detect/reported_lines.h"

namespace ombrelix::detect {

// One thing of a snapshot as the change list compares it: what it is, where it stands, its
// name there, its data, and the line it begins on.
struct SnapshotItem {
  ChangeSubject subject;
  std::string_view place;
  std::string_view name;
  std::string_view data;
  std::size_t line;
  bool has_data = true;  // keys and sections have none
};

// The change of an item with its subject, place and name; the line it stands on unless it
// was removed.
Change change_of(const SnapshotItem& item, ChangeKind kind, bool reported);

// The changes between the baseline's items and the current copy's, matched by what they are
// (files and folders alike), their place and their name, never by their position. Items of
// one identity are first matched by equal data, in their order; what is left of an identity
// that stands once on each side is changed, anything else is added or removed, so that a key
// written several times (the device= lines of system.ini) loses and gains single values. A
// matched current item on a reported line is reordered. The changes follow the current
// items' order, then the removed baseline items in theirs. Linear in the number of items.
//
// Few items are matched by looking at each other directly, many through hashes; both give
// the same changes (the tests hold them to it through `matching`).
enum class ItemMatching { kBySize, kDirect, kHashed };
void diff_items(std::span<const SnapshotItem> baseline, std::span<const SnapshotItem> current,
                const ReportedLines& reported, std::vector<Change>& out,
                ItemMatching matching = ItemMatching::kBySize);

}  // namespace ombrelix::detect
