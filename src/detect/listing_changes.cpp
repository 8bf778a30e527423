#include "detect/listing_changes.h"

#include <deque>
#include <string>

#include "detect/keyed_diff.h"
#include "detect/listing_entry.h"

namespace ombrelix::detect {
namespace {

// A line that is no entry (the header, the footers) by what it says without its numbers, so
// that a footer whose count changed is one line changed.
std::string line_role(std::string_view line) {
  std::string role;
  for (const char c : line) {
    if (c != ' ' && c != ',' && (c < '0' || c > '9'))
      role.push_back(c);
  }
  return role;
}

// The items of a listing; `names` keeps the names the items look at.
std::vector<SnapshotItem> listing_items(const SnapshotText& text, std::deque<std::string>& names) {
  std::vector<SnapshotItem> items;
  items.reserve(text.size());
  for (std::size_t number = 0; number < text.size(); ++number) {
    const std::string_view line = text.line(number);
    if (std::optional<ListingEntry> entry = listing_entry(line)) {
      names.push_back(std::move(entry->short_name));
      items.push_back({entry->is_folder ? ChangeSubject::kFolder : ChangeSubject::kFile,
                       {},
                       names.back(),
                       line,
                       number});
    } else {
      names.push_back(line_role(line));
      items.push_back({ChangeSubject::kLine, {}, names.back(), line, number});
    }
  }
  return items;
}

}  // namespace

std::vector<Change> listing_changes(const SnapshotText& baseline, const SnapshotText& current,
                                    const ReportedLines& reported) {
  std::deque<std::string> names;
  std::vector<Change> changes;
  diff_items(listing_items(baseline, names), listing_items(current, names), reported, changes);
  return changes;
}

}  // namespace ombrelix::detect
