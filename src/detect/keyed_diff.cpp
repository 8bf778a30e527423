/*
 * Pairs the baseline's items with the current copy's and turns what is left over into changes.
 * diff_items picks match_few or match_many by size or by the caller's choice; both return a
 * Matching, whose equal-data pairs and counts per identity then tell changed, added and removed
 * items apart. The pass over the current items must finish first, because it marks the baseline
 * items that the last pass would otherwise list as removed.
 */
#include "detect/keyed_diff.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace ombrelix::detect {
namespace {

// Files and folders are one kind of thing: a name that turns from one into the other changed.
char identity_class(ChangeSubject subject) {
  return subject == ChangeSubject::kFolder ? static_cast<char>(ChangeSubject::kFile)
                                           : static_cast<char>(subject);
}

// Lines as read hold no NUL, so it parts the fields unambiguously.
std::string identity_of(const SnapshotItem& item) {
  // Without the NUL, place "ab" with name "c" and place "a" with name "bc" would both give "abc"
  // and pass for one item.
  std::string identity(1, identity_class(item.subject));
  identity += item.place;
  identity.push_back('\0');
  identity += item.name;
  return identity;
}

std::string with_data(std::string identity, const SnapshotItem& item) {
  identity.push_back('\0');
  identity += item.data;
  return identity;
}

struct Occurrences {
  std::size_t baseline = 0;
  std::size_t current = 0;
  std::size_t last_baseline = 0;  // the baseline item, when there is one
};

// A queue of baseline indexes: next is the first not yet given out, and once it equals the size
// all are taken.
struct Unmatched {
  std::vector<std::size_t> baseline;  // items of equal data, in order
  std::size_t next = 0;
};

// Keeps an item without data (nullopt) apart from one whose data is an empty string.
std::optional<std::string> data_of(const SnapshotItem& item) {
  if (!item.has_data)
    return std::nullopt;
  return std::string(item.data);
}

// Must agree with identity_of field for field, or the direct and the hashed matching would give
// different changes.
bool same_identity(const SnapshotItem& a, const SnapshotItem& b) {
  return identity_class(a.subject) == identity_class(b.subject) && a.place == b.place &&
         a.name == b.name;
}

// How the items pair off: for each current item its baseline item of equal data, if any, and
// for each identity its counts on both sides.
struct Matching {
  std::vector<std::optional<std::size_t>> match;  // per current item
  std::vector<bool> baseline_matched;
  std::vector<Occurrences> occurrences;  // per current item, of its identity
};

// Few items (the values of one registry key): each looked for among the others directly.
Matching match_few(std::span<const SnapshotItem> baseline, std::span<const SnapshotItem> current) {
  Matching matching{std::vector<std::optional<std::size_t>>(current.size()),
                    std::vector<bool>(baseline.size(), false),
                    std::vector<Occurrences>(current.size())};
  for (std::size_t i = 0; i < current.size(); ++i) {
    Occurrences& seen = matching.occurrences[i];
    for (std::size_t j = 0; j < baseline.size(); ++j) {
      if (!same_identity(baseline[j], current[i]))
        continue;
      ++seen.baseline;
      seen.last_baseline = j;
      // Takes the first free baseline item of equal data, so duplicates pair one to one: with x, x
      // in the baseline and x, x, x now, the third finds none left. The loop runs on after a match
      // because the counts need every baseline item.
      if (!matching.match[i] && !matching.baseline_matched[j] &&
          baseline[j].data == current[i].data) {
        matching.match[i] = j;
        matching.baseline_matched[j] = true;
      }
    }
    for (const SnapshotItem& other : current)
      seen.current += same_identity(other, current[i]) ? 1 : 0;
  }
  return matching;
}

// Any number of items, through hashes of their identity and data.
Matching match_many(std::span<const SnapshotItem> baseline, std::span<const SnapshotItem> current) {
  std::unordered_map<std::string, Occurrences> occurrences;
  std::unordered_map<std::string, Unmatched> by_data;
  std::vector<std::string> current_identities;
  current_identities.reserve(current.size());
  for (std::size_t i = 0; i < baseline.size(); ++i) {
    std::string identity = identity_of(baseline[i]);
    Occurrences& seen = occurrences[identity];
    ++seen.baseline;
    seen.last_baseline = i;
    // Moves identity away, so this has to follow its use as the key of occurrences.
    by_data[with_data(std::move(identity), baseline[i])].baseline.push_back(i);
  }
  for (const SnapshotItem& item : current) {
    current_identities.push_back(identity_of(item));
    ++occurrences[current_identities.back()].current;
  }

  Matching matching{std::vector<std::optional<std::size_t>>(current.size()),
                    std::vector<bool>(baseline.size(), false),
                    {}};
  matching.occurrences.reserve(current.size());
  for (std::size_t i = 0; i < current.size(); ++i) {
    // Copied only here, once both sides are fully counted.
    matching.occurrences.push_back(occurrences[current_identities[i]]);
    const auto found = by_data.find(with_data(current_identities[i], current[i]));
    if (found == by_data.end() || found->second.next == found->second.baseline.size())
      continue;
    matching.match[i] = found->second.baseline[found->second.next++];
    matching.baseline_matched[*matching.match[i]] = true;
  }
  return matching;
}

// At this limit the direct way compares at most 16 * (16 + 16) = 512 pairs of identities.
constexpr std::size_t kFewItems = 16;

}  // namespace

Change change_of(const SnapshotItem& item, ChangeKind kind, bool reported) {
  Change change;
  change.subject = item.subject;
  change.kind = kind;
  change.reported = reported;
  change.place = item.place;
  change.name = item.name;
  if (kind != ChangeKind::kRemoved)
    change.line = item.line;
  return change;
}

void diff_items(std::span<const SnapshotItem> baseline, std::span<const SnapshotItem> current,
                const ReportedLines& reported, std::vector<Change>& out, ItemMatching how) {
  const bool direct =
      how == ItemMatching::kDirect ||
      (how == ItemMatching::kBySize && baseline.size() <= kFewItems && current.size() <= kFewItems);
  Matching matching = direct ? match_few(baseline, current) : match_many(baseline, current);
  const std::vector<std::optional<std::size_t>>& match = matching.match;
  std::vector<bool>& baseline_matched = matching.baseline_matched;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const SnapshotItem& item = current[i];
    const bool is_reported = reported.contains(item.line);
    if (match[i]) {
      if (is_reported) {
        out.push_back(change_of(item, ChangeKind::kReordered, true));
        out.back().new_text = data_of(item);
      }
      continue;
    }
    const Occurrences& seen = matching.occurrences[i];
    // One unpaired item on each side is a change: data 1 before and 2 now gives a single entry
    // with both texts. With values a, b before and b, c now under one name, the counts are 2 and
    // 2, so b pairs, c is added and a is removed.
    if (seen.baseline == 1 && seen.current == 1 && !baseline_matched[seen.last_baseline]) {
      baseline_matched[seen.last_baseline] = true;
      out.push_back(change_of(item, ChangeKind::kChanged, is_reported));
      out.back().old_text = data_of(baseline[seen.last_baseline]);
      out.back().new_text = data_of(item);
      continue;
    }
    out.push_back(change_of(item, ChangeKind::kAdded, is_reported));
    out.back().new_text = data_of(item);
  }
  for (std::size_t i = 0; i < baseline.size(); ++i) {
    if (baseline_matched[i])
      continue;
    out.push_back(change_of(baseline[i], ChangeKind::kRemoved, false));
    out.back().old_text = data_of(baseline[i]);
  }
}

}  // namespace ombrelix::detect
