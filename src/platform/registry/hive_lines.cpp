/*
 * Turns a hive into REGEDIT4 lines in one depth-first walk, keeping a single path string that is
 * cut back and extended from key to key, and passes the gathered text to the sink whenever it
 * reaches the threshold.
 */
#include "platform/registry/hive_lines.h"

#include <vector>

#include "platform/registry/hive_walk.h"
#include "platform/registry/regedit4_format.h"

namespace ombrelix::platform::registry {
namespace {

// Text is handed on once this much has gathered; a single key with its values may go over.
constexpr std::size_t kHandOnAt = 64 * 1024;

}  // namespace

void write_hive_lines(const TextSink& sink, const HiveImage& hive, std::string_view root_name) {
  std::string out;
  out.reserve(2 * kHandOnAt);
  std::string path(root_name);
  std::vector<std::size_t> path_ends;
  KeyContents contents;
  walk_keys(hive, [&](std::size_t depth, const KeyRecord& record) {
    hive.read_contents(record, contents);
    if (depth > 0) {
      // path_ends[d] holds the path's length at the current key of depth d. After "R\A\B", a
      // further key C at depth 1 cuts the path to path_ends[0] = 1, then makes it "R\C".
      path.resize(path_ends[depth - 1]);
      path.push_back('\\');
      path.append(contents.name);
    }
    path_ends.resize(depth);
    path_ends.push_back(path.size());
    append_key_lines(out, path);
    for (const StoredValue& value : contents.values) {
      append_value_line(out, value.name, value.type, value.data);
    }
    if (out.size() >= kHandOnAt) {
      sink(out);
      out.clear();
    }
  });
  if (!out.empty())
    sink(out);
}

void append_hive_lines(std::string& out, const HiveImage& hive, std::string_view root_name) {
  write_hive_lines([&out](std::string_view text) { out.append(text); }, hive, root_name);
}

}  // namespace ombrelix::platform::registry
