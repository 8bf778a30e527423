/*
 * Turns detected changes into JSON lines: one object for each change it is given, and a closing
 * summary of counts. A change's area and subject together decide its form: which fields name its
 * place, which code page its text is decoded from, and whether its sides are strings or nested
 * objects. The names come from tables indexed by enumerator value, and the tally uses the same
 * indices, so enumerators, tables and array sizes must change together. Nested objects append to
 * the same string as their parent, so an inner one is ended before the outer goes on.
 */
#include "console/change_list_json.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "detect/listing_entry.h"
#include "detect/registry_data.h"
#include "platform/json_text.h"

namespace ombrelix::console {
namespace {

using detect::ChangeArea;
using detect::ChangeKind;
using detect::ChangeSubject;
using platform::JsonObject;

// Indexed by the numeric value of ChangeArea, so the order here must follow the enumerators; it is
// also the order of the areas in the summary.
constexpr std::array<std::string_view, 5> kAreaNames = {"win.ini", "system.ini", "windows",
                                                        "system", "registry"};
constexpr std::array<std::string_view, 7> kSubjectNames = {"key",  "value", "section", "entry",
                                                           "line", "file",  "folder"};
constexpr std::array<std::string_view, 4> kKindNames = {"added", "removed", "changed", "reordered"};

// What each area can hold, in the order its counts are written.
constexpr std::array<ChangeSubject, 3> kRegistrySubjects = {
    ChangeSubject::kKey, ChangeSubject::kValue, ChangeSubject::kLine};
constexpr std::array<ChangeSubject, 3> kSettingsSubjects = {
    ChangeSubject::kSection, ChangeSubject::kEntry, ChangeSubject::kLine};
constexpr std::array<ChangeSubject, 3> kListingSubjects = {
    ChangeSubject::kFile, ChangeSubject::kFolder, ChangeSubject::kLine};

std::span<const ChangeSubject> subjects_of(ChangeArea area) {
  switch (area) {
    case ChangeArea::kRegistry:
      return kRegistrySubjects;
    case ChangeArea::kWinIni:
    case ChangeArea::kSystemIni:
      return kSettingsSubjects;
    case ChangeArea::kWindowsFolder:
    case ChangeArea::kSystemFolder:
      return kListingSubjects;
  }
  return {};
}

bool is_listing(ChangeArea area) {
  return area == ChangeArea::kWindowsFolder || area == ChangeArea::kSystemFolder;
}

// Any area but the Windows folder gives the SYSTEM path, so call this for the two listing areas
// only.
std::string_view folder_path(ChangeArea area) {
  return area == ChangeArea::kWindowsFolder ? "C:\\WINDOWS" : "C:\\WINDOWS\\SYSTEM";
}

// Listings are code page 437, everything else Windows-1252.
platform::TextCode code_of(ChangeArea area) {
  return is_listing(area) ? platform::TextCode::kCp437 : platform::TextCode::kCp1252;
}

// The index is the registry's own type number: 1 is REG_SZ, 4 is REG_DWORD and 11 is REG_QWORD.
constexpr std::array<std::string_view, 12> kRegistryTypeNames = {"REG_NONE",
                                                                 "REG_SZ",
                                                                 "REG_EXPAND_SZ",
                                                                 "REG_BINARY",
                                                                 "REG_DWORD",
                                                                 "REG_DWORD_BIG_ENDIAN",
                                                                 "REG_LINK",
                                                                 "REG_MULTI_SZ",
                                                                 "REG_RESOURCE_LIST",
                                                                 "REG_FULL_RESOURCE_DESCRIPTOR",
                                                                 "REG_RESOURCE_REQUIREMENTS_LIST",
                                                                 "REG_QWORD"};

// Type numbers from 12 up have no name here and are written in hex, so 16 becomes hex(10).
std::string type_name(std::uint32_t type) {
  if (type < kRegistryTypeNames.size())
    return std::string(kRegistryTypeNames[type]);
  char text[24];
  std::snprintf(text, sizeof text, "hex(%x)", type);
  return text;
}

// Writes two lower-case digits for each byte, so the bytes 0A FF become "0aff". Digits need no
// JSON escaping, so the quotes can be added directly.
void append_hex_text(std::string& out, std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  out.push_back('"');
  for (const char byte : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast and index
    // before the table.
    out.push_back(kDigits[static_cast<unsigned char>(byte) >> 4]);
    out.push_back(kDigits[static_cast<unsigned char>(byte) & 0xF]);
  }
  out.push_back('"');
}

// The strings of a multi-string, up to the empty one that ends it.
void append_multi_string(std::string& out, std::string_view bytes) {
  platform::JsonArray strings(out);
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    const std::string_view one = bytes.substr(0, end);
    // The bytes a NUL b NUL NUL give "a" and "b"; the empty string after them ends the list, and
    // whatever follows it is dropped.
    if (one.empty())
      break;
    strings.string(one, platform::TextCode::kCp1252);
    // A last string without its NUL is still written. Leaving here matters: npos + 1 wraps to 0,
    // so remove_prefix would take nothing and the loop would not end.
    if (end == std::string_view::npos)
      break;
    bytes.remove_prefix(end + 1);
  }
  strings.end();
}

// Needs at least four bytes, which the caller checks. Starting from the highest byte, 78 56 34 12
// builds up to 0x12345678.
std::uint32_t little_endian(std::string_view bytes) {
  std::uint32_t number = 0;
  for (int i = 3; i >= 0; --i)
    number = number << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return number;
}

void append_data(std::string& out, const detect::RegistryData& data) {
  const std::string_view bytes = data.bytes;
  switch (data.type) {
    case detect::kRegistryString:
    case detect::kRegistryExpandString:
      platform::append_json_string(out, bytes.substr(0, bytes.find('\0')),
                                   platform::TextCode::kCp1252);
      return;
    case detect::kRegistryMultiString:
      append_multi_string(out, bytes);
      return;
    case detect::kRegistryDword:
      if (bytes.size() == 4) {
        out += std::to_string(little_endian(bytes));
        return;
      }
      // A DWORD whose data is not four bytes long falls to the hex text below, so a reader may
      // meet either a number or a string under this type.
      break;
    default:
      break;
  }
  append_hex_text(out, bytes);
}

// {"type": "REG_SZ", "data": "..."}; data the export writes in no known form is given as
// it stands, with the type "unknown".
void append_registry_value(std::string& out, std::string_view text) {
  const std::optional<detect::RegistryData> data = detect::registry_data(text);
  JsonObject value(out);
  if (!data) {
    value.string("type", "unknown").string("data", text, platform::TextCode::kCp1252);
  } else {
    value.string("type", type_name(data->type));
    // field hands back the output string after the name, and exactly one JSON value has to be
    // appended to it before the object goes on.
    append_data(value.field("data"), *data);
  }
  value.end();
}

// A line that listing_entry cannot take apart gives an empty object, so the side is still present
// in the change.
void append_listing_entry(std::string& out, std::string_view line) {
  const std::optional<detect::ListingEntry> entry = detect::listing_entry(line);
  JsonObject fields(out);
  if (entry) {
    fields.string("long_name", entry->long_name, platform::TextCode::kCp437)
        .boolean("folder", entry->is_folder);
    if (entry->is_folder) {
      fields.null("size");
    } else {
      fields.number("size", static_cast<std::int64_t>(entry->size));
    }
    fields.string("date", entry->date).string("time", entry->time);
  }
  fields.end();
}

// The old or new side of a change in its area's form.
void append_side(std::string& out, ChangeArea area, ChangeSubject subject, std::string_view text) {
  // Only values, files and folders have a structured side; keys, sections, entries and lines are
  // plain strings in the area's code page.
  if (subject == ChangeSubject::kValue) {
    append_registry_value(out, text);
  } else if (subject == ChangeSubject::kFile || subject == ChangeSubject::kFolder) {
    append_listing_entry(out, text);
  } else {
    platform::append_json_string(out, text, code_of(area));
  }
}

// The field "key" has two senses: for a registry key or value it is the path held in place, for a
// settings entry it is the name, with place giving the section.
void add_place(JsonObject& object, ChangeArea area, const detect::Change& change) {
  const platform::TextCode code = code_of(area);
  switch (change.subject) {
    case ChangeSubject::kKey:
    case ChangeSubject::kValue:
      object.string("key", change.place, code);
      if (change.subject == ChangeSubject::kValue)
        object.string("name", change.name, code);
      return;
    case ChangeSubject::kSection:
      object.string("section", change.name, code);
      return;
    case ChangeSubject::kEntry:
      object.string("section", change.place, code).string("key", change.name, code);
      return;
    case ChangeSubject::kFile:
    case ChangeSubject::kFolder:
      object.string("short_name", change.name, code)
          .string("path", std::string(folder_path(area)) + "\\" + change.name, code);
      return;
    case ChangeSubject::kLine:
      if (area == ChangeArea::kRegistry) {
        object.string("key", change.place, code);
      } else if (!is_listing(area)) {
        object.string("section", change.place, code);
      }
      return;
  }
}

// Does no range check: the result goes straight into an array index, so the value must be one of
// the named enumerators.
std::size_t index_of(auto value) {
  return static_cast<std::size_t>(value);
}

}  // namespace

void append_change_json(std::string& out, ChangeArea area, const detect::Change& change) {
  JsonObject object(out);
  object.number("format", kChangeListFormat)
      .string("area", kAreaNames[index_of(area)])
      .string("what", kSubjectNames[index_of(change.subject)])
      .string("change", kKindNames[index_of(change.kind)])
      .boolean("reported", change.reported);
  add_place(object, area, change);
  // change.line counts from 0, the written number from 1.
  if (change.line)
    object.number("line", static_cast<std::int64_t>(*change.line + 1));
  if (change.old_text)
    append_side(object.field("old"), area, change.subject, *change.old_text);
  if (change.new_text)
    append_side(object.field("new"), area, change.subject, *change.new_text);
  object.end();
}

std::string change_json(ChangeArea area, const detect::Change& change) {
  std::string out;
  append_change_json(out, area, change);
  return out;
}

// The area must also be marked through compared, or summary_json writes null for it and leaves its
// changes out of the total.
void ChangeTally::count(ChangeArea area, const detect::Change& change) {
  ++counts_[index_of(area)][index_of(change.subject)][index_of(change.kind)];
  if (change.reported)
    ++reported_;
}

void ChangeTally::compared(ChangeArea area) {
  compared_[index_of(area)] = true;
}

// Builds the counts in a string of their own first, because the total stands before them in the
// line and is known only once the loops are done.
std::string ChangeTally::summary_json(std::string_view run_end, int exit_status) const {
  std::size_t changes = 0;
  std::string counts;
  JsonObject of_areas(counts);
  for (std::size_t area = 0; area < kAreas; ++area) {
    if (!compared_[area]) {
      of_areas.null(kAreaNames[area]);
      continue;
    }
    JsonObject of_area(of_areas.field(kAreaNames[area]));
    // Only the subjects the area can hold are written and added to the total, each with all its
    // kinds, zeros included.
    for (const ChangeSubject subject : subjects_of(static_cast<ChangeArea>(area))) {
      JsonObject of_subject(of_area.field(kSubjectNames[index_of(subject)]));
      for (std::size_t kind = 0; kind < kKinds; ++kind) {
        const std::size_t count = counts_[area][index_of(subject)][kind];
        of_subject.number(kKindNames[kind], static_cast<std::int64_t>(count));
        changes += count;
      }
      of_subject.end();
    }
    of_area.end();
  }
  of_areas.end();
  std::string line;
  JsonObject summary(line);
  summary.number("format", kChangeListFormat)
      .string("what", "summary")
      .string("run", run_end)
      .number("exit_status", exit_status)
      .number("changes", static_cast<std::int64_t>(changes))
      .number("reported", static_cast<std::int64_t>(reported_));
  // counts is already a finished JSON object, so it is appended as it stands and not as a quoted
  // string.
  summary.field("counts") += counts;
  summary.end();
  return line;
}

}  // namespace ombrelix::console
