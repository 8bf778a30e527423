/*
 * Writes two hives as one REGEDIT4 text, and looks up single string values without exporting
 * anything. The export overloads lead to the one that takes a callback, which puts the format's
 * first and last line around the lines of both hives. The lookup goes down from the root one path
 * component at a time, scanning the siblings on each level.
 */
#include "platform/registry/registry_export.h"

#include <vector>

#include "platform/ascii.h"
#include "platform/registry/creg_layout.h"
#include "platform/registry/hive_image.h"
#include "platform/registry/hive_lines.h"
#include "platform/registry/hive_walk.h"
#include "platform/registry/regedit4_format.h"

namespace ombrelix::platform::registry {
namespace {

constexpr std::string_view kSystemRoot = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kUserRoot = "HKEY_USERS";
using creg::kTypeExpandString;
using creg::kTypeString;

// Takes the first match in stored order. `visited` belongs to the caller and spans the whole
// descent, so a link back to a level already scanned is caught as well; `from` is the record
// holding the link, which the fault message names.
std::optional<KeyRecord> find_subkey(const HiveImage& hive, VisitedRecords& visited,
                                     const KeyRecord& parent, std::string_view name) {
  KeyContents contents;
  std::uint32_t from = parent.link;
  for (std::uint32_t link = parent.first_child; link != kNoLink;) {
    visited.enter(link, from);
    const KeyRecord record = hive.key_record(link);
    hive.read_contents(record, contents);
    if (same_ignoring_ascii_case(contents.name, name)) {
      return record;
    }
    from = link;
    link = record.next_sibling;
  }
  return std::nullopt;
}

std::optional<std::string> find_in_hive(const HiveImage& hive, std::string_view key_path,
                                        std::string_view value_name) {
  VisitedRecords visited(hive);
  visited.enter(hive.root_link(), hive.root_link());
  KeyRecord key = hive.key_record(hive.root_link());
  while (!key_path.empty()) {
    const std::size_t cut = key_path.find('\\');
    const std::string_view part = key_path.substr(0, cut);
    key_path = cut == std::string_view::npos ? std::string_view{} : key_path.substr(cut + 1);
    // Empty parts are skipped: a leading, doubled or trailing backslash changes nothing, and an
    // empty path means the root's own values.
    if (part.empty()) {
      continue;
    }
    const std::optional<KeyRecord> sub = find_subkey(hive, visited, key, part);
    if (!sub) {
      return std::nullopt;
    }
    key = *sub;
  }
  KeyContents contents;
  hive.read_contents(key, contents);
  for (const StoredValue& value : contents.values) {
    // A value of the right name but another type does not end the search. Data without a NUL is
    // returned whole, as find then gives npos.
    if (same_ignoring_ascii_case(value.name, value_name) &&
        (value.type == kTypeString || value.type == kTypeExpandString)) {
      return std::string(value.data.substr(0, value.data.find('\0')));
    }
  }
  return std::nullopt;
}

}  // namespace

void export_registry(const HiveFile& system_dat, const HiveFile& user_dat,
                     const std::function<void(std::string_view text)>& write) {
  // Both hives are loaded before the first write, so that an unusable second one leaves no
  // half-written text.
  const HiveImage system = HiveImage::load(system_dat.path, system_dat.shown_as);
  const HiveImage user = HiveImage::load(user_dat.path, user_dat.shown_as);
  write(kRegedit4FirstLine);
  write_hive_lines(write, system, kSystemRoot);
  write_hive_lines(write, user, kUserRoot);
  write(kRegedit4LastLine);
}

void export_registry(const HiveFile& system_dat, const HiveFile& user_dat, std::ostream& out) {
  export_registry(system_dat, user_dat, [&out](std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
}

void export_registry(const std::filesystem::path& system_dat, const std::filesystem::path& user_dat,
                     std::ostream& out) {
  export_registry(HiveFile{system_dat, system_dat.string()}, HiveFile{user_dat, user_dat.string()},
                  out);
}

std::optional<std::string> find_string_value(const std::filesystem::path& hive,
                                             std::string_view key_path,
                                             std::string_view value_name) {
  try {
    return find_in_hive(HiveImage::load(hive, hive.string()), key_path, value_name);
  } catch (const HiveError&) {
    // Only HiveError becomes nullopt; other exceptions, such as a failed allocation, reach the
    // caller.
    return std::nullopt;
  }
}

}  // namespace ombrelix::platform::registry
