#include "detect/registry_changes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "detect/keyed_diff.h"
#include "detect/line_index.h"

namespace ombrelix::detect {
namespace {

constexpr std::string_view kHexData = "hex";
constexpr std::string_view kContinuationIndent = "  ";

// A key of an export and the lines it holds, up to the next key line. Key 0 holds what stands
// before the first key (the REGEDIT4 line): it is no key of the registry.
struct ExportKey {
  std::string_view path;
  std::size_t line = 0;        // the "[path]" line
  std::size_t first_line = 0;  // the key's own lines: first_line .. end_line - 1
  std::size_t end_line = 0;
};

bool is_key_line(std::string_view line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

std::vector<ExportKey> export_keys(const SnapshotText& text) {
  std::vector<ExportKey> keys(1);
  for (std::size_t number = 0; number < text.size(); ++number) {
    const std::string_view line = text.line(number);
    if (!is_key_line(line))
      continue;
    keys.back().end_line = number;
    keys.push_back({line.substr(1, line.size() - 2), number, number + 1, 0});
  }
  keys.back().end_line = text.size();
  return keys;
}

// The closing quote of a quoted name that begins the line, past its escapes.
std::optional<std::size_t> closing_quote(std::string_view line) {
  for (std::size_t at = 1; at < line.size(); ++at) {
    if (line[at] == '\\') {
      ++at;
    } else if (line[at] == '"') {
      return at;
    }
  }
  return std::nullopt;
}

struct ValueLine {
  std::string_view name;
  std::string_view data;
};

std::optional<ValueLine> value_line(std::string_view line) {
  if (line.starts_with("@="))
    return ValueLine{{}, line.substr(2)};
  if (!line.starts_with('"'))
    return std::nullopt;
  const std::optional<std::size_t> quote = closing_quote(line);
  if (!quote || *quote + 1 >= line.size() || line[*quote + 1] != '=')
    return std::nullopt;
  return ValueLine{line.substr(1, *quote - 1), line.substr(*quote + 2)};
}

bool continues(std::string_view data) {
  return data.starts_with(kHexData) && data.ends_with('\\');
}

// The values (and stray lines) of one key. A hex list that wraps over lines of their own, each
// ended by "\" but the last, is one value, its data joined in `joined`, which is made large
// enough beforehand never to move.
class KeyItems {
 public:
  KeyItems(const SnapshotText& text, const ExportKey& key) {
    std::size_t bytes = 0;
    for (std::size_t number = key.first_line; number < key.end_line; ++number)
      bytes += text.line(number).size();
    joined_.reserve(bytes);
    for (std::size_t number = key.first_line; number < key.end_line; ++number)
      number = take_line(text, key, number);
  }
  KeyItems(const KeyItems&) = delete;
  KeyItems& operator=(const KeyItems&) = delete;

  std::span<const SnapshotItem> items() const { return items_; }

 private:
  // Returns the last line the item took.
  std::size_t take_line(const SnapshotText& text, const ExportKey& key, std::size_t number) {
    const std::string_view line = text.line(number);
    if (line.empty())
      return number;
    const std::optional<ValueLine> value = value_line(line);
    if (!value) {
      items_.push_back({ChangeSubject::kLine, key.path, line, line, number});
      return number;
    }
    if (!continues(value->data)) {
      items_.push_back({ChangeSubject::kValue, key.path, value->name, value->data, number});
      return number;
    }
    const std::size_t start = joined_.size();
    std::string_view piece = value->data;
    std::size_t last = number;
    while (piece.ends_with('\\') && last + 1 < key.end_line &&
           text.line(last + 1).starts_with(kContinuationIndent)) {
      joined_ += piece.substr(0, piece.size() - 1);
      piece = text.line(++last).substr(kContinuationIndent.size());
    }
    joined_ += piece;
    items_.push_back({ChangeSubject::kValue, key.path, value->name,
                      std::string_view(joined_).substr(start, joined_.size() - start), number});
    return last;
  }

  std::vector<SnapshotItem> items_;
  std::string joined_;
};

// The baseline's keys by path. Two exports of one registry list their keys in the same order,
// so the key after the one matched last is tried first; only a key that is not there is looked
// for through a hash table, made at the first such key: open addressing over the keys'
// numbers, which costs no allocation per key. A path written twice is matched once per time.
class KeysByPath {
 public:
  explicit KeysByPath(const std::vector<ExportKey>& keys)
      : keys_(keys), matched_(keys.size(), false) {
    matched_[0] = true;
  }

  std::optional<std::size_t> take(std::string_view path) {
    if (next_ < keys_.size() && !matched_[next_] && keys_[next_].path == path)
      return take_key(next_);
    if (slots_.empty())
      make_table();
    const std::uint32_t hash = LineIndex::key_hash(path);
    for (std::size_t slot = hash & mask_; slots_[slot] != kEmpty; slot = (slot + 1) & mask_) {
      const std::uint32_t key = slots_[slot];
      if (!matched_[key] && hashes_[key] == hash && keys_[key].path == path)
        return take_key(key);
    }
    return std::nullopt;
  }
  bool matched(std::size_t key) const { return matched_[key]; }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  std::size_t take_key(std::size_t key) {
    matched_[key] = true;
    next_ = key + 1;
    return key;
  }

  void make_table() {
    std::size_t size = 16;
    while (size < 2 * keys_.size())
      size *= 2;
    slots_.assign(size, kEmpty);
    mask_ = size - 1;
    hashes_.resize(keys_.size());
    for (std::size_t key = 1; key < keys_.size(); ++key) {
      hashes_[key] = LineIndex::key_hash(keys_[key].path);
      std::size_t slot = hashes_[key] & mask_;
      while (slots_[slot] != kEmpty)
        slot = (slot + 1) & mask_;
      slots_[slot] = static_cast<std::uint32_t>(key);
    }
  }

  const std::vector<ExportKey>& keys_;
  std::vector<bool> matched_;
  std::size_t next_ = 1;
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> hashes_;
  std::size_t mask_ = 0;
};

bool same_lines(const SnapshotText& baseline_text, const ExportKey& baseline,
                const SnapshotText& current_text, const ExportKey& current) {
  if (baseline.end_line - baseline.first_line != current.end_line - current.first_line)
    return false;
  for (std::size_t i = 0; i < current.end_line - current.first_line; ++i) {
    if (baseline_text.line(baseline.first_line + i) != current_text.line(current.first_line + i))
      return false;
  }
  return true;
}

bool holds_reported_line(const ExportKey& key, const ReportedLines& reported) {
  for (std::size_t number = key.first_line; number < key.end_line; ++number) {
    if (reported.contains(number))
      return true;
  }
  return false;
}

// A value's change carries its data as the side it stands on has it.
Change item_change(const SnapshotItem& item, ChangeKind kind, bool reported) {
  Change change = change_of(item, kind, reported);
  if (kind == ChangeKind::kRemoved)
    change.old_text = std::string(item.data);
  else
    change.new_text = std::string(item.data);
  return change;
}

// A key that is only on one side, and all it holds.
void whole_key(const SnapshotText& text, const ExportKey& key, ChangeKind kind,
               const ReportedLines& reported, std::vector<Change>& out) {
  Change change;
  change.subject = ChangeSubject::kKey;
  change.kind = kind;
  change.place = key.path;
  if (kind == ChangeKind::kAdded)
    change.line = key.line;
  out.push_back(std::move(change));
  const KeyItems items(text, key);
  for (const SnapshotItem& item : items.items()) {
    const bool is_reported = kind == ChangeKind::kAdded && reported.contains(item.line);
    out.push_back(item_change(item, kind, is_reported));
  }
}

// Most keys hold the very lines they held: only a key whose lines differ, or that holds a
// reported line, has its values taken apart.
void key_in_both(const SnapshotText& baseline_text, const ExportKey& baseline,
                 const SnapshotText& current_text, const ExportKey& current,
                 const ReportedLines& reported, std::vector<Change>& out) {
  if (same_lines(baseline_text, baseline, current_text, current)) {
    if (!holds_reported_line(current, reported))
      return;
    const KeyItems items(current_text, current);
    for (const SnapshotItem& item : items.items()) {
      if (reported.contains(item.line))
        out.push_back(item_change(item, ChangeKind::kReordered, true));
    }
    return;
  }
  const KeyItems baseline_items(baseline_text, baseline);
  const KeyItems current_items(current_text, current);
  diff_items(baseline_items.items(), current_items.items(), reported, out);
}

}  // namespace

std::string unescaped_export_text(std::string_view quoted) {
  std::string name;
  name.reserve(quoted.size());
  for (std::size_t at = 0; at < quoted.size(); ++at) {
    if (quoted[at] == '\\' && at + 1 < quoted.size())
      ++at;
    name.push_back(quoted[at]);
  }
  return name;
}

std::vector<Change> registry_changes(const SnapshotText& baseline_text,
                                     const SnapshotText& current_text,
                                     const ReportedLines& reported) {
  const std::vector<ExportKey> baseline = export_keys(baseline_text);
  const std::vector<ExportKey> current = export_keys(current_text);
  KeysByPath baseline_keys(baseline);
  std::vector<Change> changes;
  key_in_both(baseline_text, baseline[0], current_text, current[0], reported, changes);
  for (std::size_t i = 1; i < current.size(); ++i) {
    if (const std::optional<std::size_t> old_key = baseline_keys.take(current[i].path)) {
      key_in_both(baseline_text, baseline[*old_key], current_text, current[i], reported, changes);
    } else {
      whole_key(current_text, current[i], ChangeKind::kAdded, reported, changes);
    }
  }
  for (std::size_t i = 1; i < baseline.size(); ++i) {
    if (!baseline_keys.matched(i))
      whole_key(baseline_text, baseline[i], ChangeKind::kRemoved, reported, changes);
  }
  for (Change& change : changes) {
    if (change.subject == ChangeSubject::kValue)
      change.name = unescaped_export_text(change.name);
  }
  return changes;
}

}  // namespace ombrelix::detect
