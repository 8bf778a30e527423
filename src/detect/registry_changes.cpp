#include "detect/registry_changes.h"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "detect/keyed_diff.h"

namespace ombrelix::detect {
namespace {

constexpr std::string_view kHexData = "hex";
constexpr std::string_view kContinuationIndent = "  ";

struct ExportKey {
  std::string_view path;
  std::size_t line = 0;
  std::size_t first_item = 0;
  std::size_t item_count = 0;
};

// An export as keys, each with its values and stray lines. Key 0 holds what stands before
// the first key (the REGEDIT4 line): it is no key of the registry.
struct ParsedExport {
  std::vector<ExportKey> keys;
  std::vector<SnapshotItem> items;
  std::string joined;  // the data of wrapped hex lists, made whole; never reallocated

  std::span<const SnapshotItem> items_of(const ExportKey& key) const {
    return std::span<const SnapshotItem>(items).subspan(key.first_item, key.item_count);
  }
};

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

class ExportParser {
 public:
  // The items look into `parsed`, which therefore stays where it is.
  ExportParser(const SnapshotText& text, ParsedExport& parsed) : text_(text), parsed_(parsed) {
    std::size_t bytes = 0;
    for (std::size_t number = 0; number < text.size(); ++number)
      bytes += text.line(number).size();
    parsed_.joined.reserve(bytes);
    parsed_.keys.push_back({});
  }

  void parse() {
    for (std::size_t number = 0; number < text_.size(); ++number)
      number = take_line(number);
    close_key();
  }

 private:
  // Returns the last line the item took.
  std::size_t take_line(std::size_t number) {
    const std::string_view line = text_.line(number);
    if (line.empty())
      return number;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      close_key();
      parsed_.keys.push_back({line.substr(1, line.size() - 2), number, parsed_.items.size(), 0});
      return number;
    }
    const std::optional<ValueLine> value = value_line(line);
    if (!value) {
      add({ChangeSubject::kLine, path(), line, line, number});
      return number;
    }
    if (!continues(value->data)) {
      add({ChangeSubject::kValue, path(), value->name, value->data, number});
      return number;
    }
    return take_wrapped_value(number, *value);
  }

  // A hex list that goes on over lines of its own, each ended by "\" but the last.
  std::size_t take_wrapped_value(std::size_t number, const ValueLine& value) {
    std::string& joined = parsed_.joined;
    const std::size_t start = joined.size();
    std::string_view piece = value.data;
    std::size_t last = number;
    while (piece.ends_with('\\') && last + 1 < text_.size() &&
           text_.line(last + 1).starts_with(kContinuationIndent)) {
      joined += piece.substr(0, piece.size() - 1);
      piece = text_.line(++last).substr(kContinuationIndent.size());
    }
    joined += piece;
    add({ChangeSubject::kValue, path(), value.name,
         std::string_view(joined).substr(start, joined.size() - start), number});
    return last;
  }

  std::string_view path() const { return parsed_.keys.back().path; }
  void add(const SnapshotItem& item) { parsed_.items.push_back(item); }
  void close_key() {
    ExportKey& key = parsed_.keys.back();
    key.item_count = parsed_.items.size() - key.first_item;
  }

  const SnapshotText& text_;
  ParsedExport& parsed_;
};

// The baseline's keys by path, a path written twice taken in its order.
class KeysByPath {
 public:
  explicit KeysByPath(const ParsedExport& baseline)
      : next_same_(baseline.keys.size(), kNone), matched_(baseline.keys.size(), false) {
    first_.reserve(baseline.keys.size());
    for (std::size_t i = baseline.keys.size(); i-- > 1;) {
      auto [slot, fresh] = first_.try_emplace(baseline.keys[i].path, i);
      if (!fresh) {
        next_same_[i] = slot->second;
        slot->second = i;
      }
    }
    matched_[0] = true;
  }

  std::optional<std::size_t> take(std::string_view path) {
    const auto found = first_.find(path);
    if (found == first_.end())
      return std::nullopt;
    for (std::size_t i = found->second; i != kNone; i = next_same_[i]) {
      if (!matched_[i]) {
        matched_[i] = true;
        return i;
      }
    }
    return std::nullopt;
  }
  bool matched(std::size_t key) const { return matched_[key]; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::unordered_map<std::string_view, std::size_t> first_;
  std::vector<std::size_t> next_same_;
  std::vector<bool> matched_;
};

bool same_items(std::span<const SnapshotItem> baseline, std::span<const SnapshotItem> current) {
  if (baseline.size() != current.size())
    return false;
  for (std::size_t i = 0; i < current.size(); ++i) {
    if (baseline[i].subject != current[i].subject || baseline[i].name != current[i].name ||
        baseline[i].data != current[i].data)
      return false;
  }
  return true;
}

Change item_change(const SnapshotItem& item, ChangeKind kind, bool reported) {
  Change change;
  change.subject = item.subject;
  change.kind = kind;
  change.reported = reported;
  change.place = item.place;
  change.name = item.name;
  if (kind == ChangeKind::kRemoved) {
    change.old_text = std::string(item.data);
  } else {
    change.new_text = std::string(item.data);
    change.line = item.line;
  }
  return change;
}

// A key that is only on one side, and all it holds.
void whole_key(const ParsedExport& parsed, const ExportKey& key, ChangeKind kind,
               const ReportedLines& reported, std::vector<Change>& out) {
  Change change;
  change.subject = ChangeSubject::kKey;
  change.kind = kind;
  change.place = key.path;
  if (kind == ChangeKind::kAdded)
    change.line = key.line;
  out.push_back(std::move(change));
  for (const SnapshotItem& item : parsed.items_of(key)) {
    const bool is_reported = kind == ChangeKind::kAdded && reported.contains(item.line);
    out.push_back(item_change(item, kind, is_reported));
  }
}

void key_in_both(std::span<const SnapshotItem> baseline, std::span<const SnapshotItem> current,
                 const ReportedLines& reported, std::vector<Change>& out) {
  if (!same_items(baseline, current)) {
    diff_items(baseline, current, reported, out);
    return;
  }
  for (const SnapshotItem& item : current) {
    if (reported.contains(item.line))
      out.push_back(item_change(item, ChangeKind::kReordered, true));
  }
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
  ParsedExport baseline;
  ExportParser(baseline_text, baseline).parse();
  ParsedExport current;
  ExportParser(current_text, current).parse();
  KeysByPath baseline_keys(baseline);
  std::vector<Change> changes;
  key_in_both(baseline.items_of(baseline.keys[0]), current.items_of(current.keys[0]), reported,
              changes);
  for (std::size_t i = 1; i < current.keys.size(); ++i) {
    const ExportKey& key = current.keys[i];
    if (const std::optional<std::size_t> old_key = baseline_keys.take(key.path)) {
      key_in_both(baseline.items_of(baseline.keys[*old_key]), current.items_of(key), reported,
                  changes);
    } else {
      whole_key(current, key, ChangeKind::kAdded, reported, changes);
    }
  }
  for (std::size_t i = 1; i < baseline.keys.size(); ++i) {
    if (!baseline_keys.matched(i))
      whole_key(baseline, baseline.keys[i], ChangeKind::kRemoved, reported, changes);
  }
  for (Change& change : changes) {
    if (change.subject == ChangeSubject::kValue)
      change.name = unescaped_export_text(change.name);
  }
  return changes;
}

}  // namespace ombrelix::detect
