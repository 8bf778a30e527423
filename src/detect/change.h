#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ombrelix::detect {

// The five things a run watches, as the change list names them.
enum class ChangeArea { kWinIni, kSystemIni, kWindowsFolder, kSystemFolder, kRegistry };

enum class ChangeKind {
  kAdded,
  kRemoved,
  kChanged,
  // Unchanged, and yet reported: it now stands after a line it used to stand before, so the
  // forward search no longer finds it.
  kReordered,
};

// What a change is about: registry keys and values, settings sections and entries, listing
// files and folders, and lines that are none of these.
enum class ChangeSubject : std::uint8_t { kKey, kValue, kSection, kEntry, kLine, kFile, kFolder };

// One change between a baseline and the current copy, in the snapshots' own bytes.
struct Change {
  ChangeSubject subject = ChangeSubject::kLine;
  ChangeKind kind = ChangeKind::kAdded;
  // The run's own comparison wrote a record for the current line of this change.
  bool reported = false;
  // Registry: the key's full path; settings: the section; listings: empty.
  std::string place;
  // Registry: the value name (empty for the default value); settings: the entry's key;
  // listings: the short name; sections: the section's name; lines: the line.
  std::string name;
  // Registry: the data as the export writes it after "=" (hex lists joined); settings: the
  // text after "="; listings: the whole listing line; lines: the line. None on the side where
  // the thing does not exist (and for keys and sections).
  std::optional<std::string> old_text;
  std::optional<std::string> new_text;
  // Where it begins in the current copy (from 0); none for what was removed.
  std::optional<std::size_t> line;
};

}  // namespace ombrelix::detect
