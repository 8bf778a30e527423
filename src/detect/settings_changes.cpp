/*
 * Each copy of the settings file becomes a list of items, one per line in file order, and
 * diff_items pairs the two lists. The section last seen is carried from line to line, so an item's
 * place depends on the headers before it.
 */
#include "detect/settings_changes.h"

#include <string_view>

#include "detect/keyed_diff.h"

namespace ombrelix::detect {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  // A character that is no blank was found above, so the search from the end finds one too.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// "[name]", blanks before it allowed, anything after the bracket ignored, as Windows reads it.
std::optional<std::string_view> section_name(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (!text.starts_with('['))
    return std::nullopt;
  // Since text starts with "[", close is at least 1 and close - 1 cannot wrap; "[]" names the
  // empty section.
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos)
    return std::nullopt;
  return text.substr(1, close - 1);
}

std::vector<SnapshotItem> settings_items(const SnapshotText& text) {
  std::vector<SnapshotItem> items;
  items.reserve(text.size());
  std::string_view section;
  for (std::size_t number = 0; number < text.size(); ++number) {
    const std::string_view line = text.line(number);
    // Headers are tested before "=", so "[a=b]" opens a section instead of becoming an entry.
    if (const auto name = section_name(line)) {
      section = *name;
      items.push_back({ChangeSubject::kSection, {}, section, {}, number, false});
      continue;
    }
    const std::size_t equals = line.find('=');
    // The first "=" splits the line: "a = b=c" has the key "a" and the data " b=c", its blank
    // kept. A comment such as ";x=1" stays a plain line.
    if (equals != std::string_view::npos && !trimmed(line).starts_with(';')) {
      items.push_back({ChangeSubject::kEntry, section, trimmed(line.substr(0, equals)),
                       line.substr(equals + 1), number});
      continue;
    }
    items.push_back({ChangeSubject::kLine, section, line, line, number});
  }
  return items;
}

}  // namespace

std::vector<Change> settings_changes(const SnapshotText& baseline, const SnapshotText& current,
                                     const ReportedLines& reported) {
  std::vector<Change> changes;
  diff_items(settings_items(baseline), settings_items(current), reported, changes);
  return changes;
}

}  // namespace ombrelix::detect
