#include "console/change_list_json.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "detect/listing_entry.h"
#include "detect/registry_data.h"
#include "platform/cp1252.h"
#include "platform/cp437.h"
#include "platform/json_text.h"

namespace ombrelix::console {
namespace {

using detect::ChangeArea;
using detect::ChangeKind;
using detect::ChangeSubject;
using platform::JsonObject;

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

std::string_view folder_path(ChangeArea area) {
  return area == ChangeArea::kWindowsFolder ? "C:\\WINDOWS" : "C:\\WINDOWS\\SYSTEM";
}

// Snapshot bytes as UTF-8: listings are code page 437, everything else Windows-1252.
std::string text_of(ChangeArea area, std::string_view bytes) {
  return is_listing(area) ? platform::cp437_text_to_utf8(bytes) : platform::cp1252_to_utf8(bytes);
}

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

std::string type_name(std::uint32_t type) {
  if (type < kRegistryTypeNames.size())
    return std::string(kRegistryTypeNames[type]);
  char text[24];
  std::snprintf(text, sizeof text, "hex(%x)", type);
  return text;
}

std::string hex_text(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char byte : bytes) {
    hex.push_back(kDigits[static_cast<unsigned char>(byte) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(byte) & 0xF]);
  }
  return hex;
}

std::string string_json(std::string_view bytes) {
  return platform::json_string(platform::cp1252_to_utf8(bytes.substr(0, bytes.find('\0'))));
}

// The strings of a multi-string, up to the empty one that ends it.
std::string multi_string_json(std::string_view bytes) {
  platform::JsonArray strings;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    const std::string_view one = bytes.substr(0, end);
    if (one.empty())
      break;
    strings.string(platform::cp1252_to_utf8(one));
    if (end == std::string_view::npos)
      break;
    bytes.remove_prefix(end + 1);
  }
  return strings.text();
}

std::uint32_t little_endian(std::string_view bytes) {
  std::uint32_t number = 0;
  for (int i = 3; i >= 0; --i)
    number = number << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return number;
}

std::string data_json(const detect::RegistryData& data) {
  switch (data.type) {
    case detect::kRegistryString:
    case detect::kRegistryExpandString:
      return string_json(data.bytes);
    case detect::kRegistryMultiString:
      return multi_string_json(data.bytes);
    case detect::kRegistryDword:
      if (data.bytes.size() == 4)
        return std::to_string(little_endian(data.bytes));
      break;
    default:
      break;
  }
  return platform::json_string(hex_text(data.bytes));
}

// {"type": "REG_SZ", "data": "..."}; data the export writes in no known form is given as
// it stands, with the type "unknown".
std::string registry_value_json(std::string_view text) {
  const std::optional<detect::RegistryData> data = detect::registry_data(text);
  JsonObject value;
  if (!data) {
    value.string("type", "unknown").string("data", platform::cp1252_to_utf8(text));
  } else {
    value.string("type", type_name(data->type)).json("data", data_json(*data));
  }
  return value.text();
}

std::string listing_entry_json(std::string_view line) {
  const std::optional<detect::ListingEntry> entry = detect::listing_entry(line);
  JsonObject fields;
  if (!entry)
    return fields.text();
  fields.string("long_name", platform::cp437_text_to_utf8(entry->long_name))
      .boolean("folder", entry->is_folder);
  if (entry->is_folder) {
    fields.null("size");
  } else {
    fields.number("size", static_cast<std::int64_t>(entry->size));
  }
  fields.string("date", entry->date).string("time", entry->time);
  return fields.text();
}

// The old or new side of a change in its area's form.
std::string side_json(ChangeArea area, ChangeSubject subject, std::string_view text) {
  if (subject == ChangeSubject::kValue)
    return registry_value_json(text);
  if (subject == ChangeSubject::kFile || subject == ChangeSubject::kFolder)
    return listing_entry_json(text);
  return platform::json_string(text_of(area, text));
}

void add_place(JsonObject& object, ChangeArea area, const detect::Change& change) {
  switch (change.subject) {
    case ChangeSubject::kKey:
    case ChangeSubject::kValue:
      object.string("key", text_of(area, change.place));
      if (change.subject == ChangeSubject::kValue)
        object.string("name", text_of(area, change.name));
      return;
    case ChangeSubject::kSection:
      object.string("section", text_of(area, change.name));
      return;
    case ChangeSubject::kEntry:
      object.string("section", text_of(area, change.place));
      object.string("key", text_of(area, change.name));
      return;
    case ChangeSubject::kFile:
    case ChangeSubject::kFolder: {
      const std::string name = text_of(area, change.name);
      object.string("short_name", name);
      object.string("path", std::string(folder_path(area)) + "\\" + name);
      return;
    }
    case ChangeSubject::kLine:
      if (area == ChangeArea::kRegistry) {
        object.string("key", text_of(area, change.place));
      } else if (!is_listing(area)) {
        object.string("section", text_of(area, change.place));
      }
      return;
  }
}

std::size_t index_of(auto value) {
  return static_cast<std::size_t>(value);
}

}  // namespace

std::string change_json(ChangeArea area, const detect::Change& change) {
  JsonObject object;
  object.number("format", kChangeListFormat)
      .string("area", kAreaNames[index_of(area)])
      .string("what", kSubjectNames[index_of(change.subject)])
      .string("change", kKindNames[index_of(change.kind)])
      .boolean("reported", change.reported);
  add_place(object, area, change);
  if (change.line)
    object.number("line", static_cast<std::int64_t>(*change.line + 1));
  if (change.old_text)
    object.json("old", side_json(area, change.subject, *change.old_text));
  if (change.new_text)
    object.json("new", side_json(area, change.subject, *change.new_text));
  return object.text();
}

void ChangeTally::count(ChangeArea area, const detect::Change& change) {
  ++counts_[index_of(area)][index_of(change.subject)][index_of(change.kind)];
  if (change.reported)
    ++reported_;
}

void ChangeTally::compared(ChangeArea area) {
  compared_[index_of(area)] = true;
}

std::string ChangeTally::summary_json(std::string_view run_end, int exit_status) const {
  JsonObject counts;
  std::size_t changes = 0;
  for (std::size_t area = 0; area < kAreas; ++area) {
    if (!compared_[area]) {
      counts.null(kAreaNames[area]);
      continue;
    }
    JsonObject of_area;
    for (const ChangeSubject subject : subjects_of(static_cast<ChangeArea>(area))) {
      JsonObject of_subject;
      for (std::size_t kind = 0; kind < kKinds; ++kind) {
        const std::size_t count = counts_[area][index_of(subject)][kind];
        of_subject.number(kKindNames[kind], static_cast<std::int64_t>(count));
        changes += count;
      }
      of_area.json(kSubjectNames[index_of(subject)], of_subject.text());
    }
    counts.json(kAreaNames[area], of_area.text());
  }
  return JsonObject()
      .number("format", kChangeListFormat)
      .string("what", "summary")
      .string("run", run_end)
      .number("exit_status", exit_status)
      .number("changes", static_cast<std::int64_t>(changes))
      .number("reported", static_cast<std::int64_t>(reported_))
      .json("counts", counts.text())
      .text();
}

}  // namespace ombrelix::console
