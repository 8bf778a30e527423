#include "platform/registry/wine_export.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/cp1252.h"
#include "platform/registry/creg_layout.h"
#include "platform/registry/regedit4_format.h"
#include "platform/registry/wine_registry_file.h"

namespace ombrelix::platform::registry {
namespace {

using creg::kTypeExpandString;
using creg::kTypeMultiString;
using creg::kTypeString;
constexpr std::string_view kMachineRoot = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kUsersRoot = "HKEY_USERS";
// The export goes out in pieces of about this size, so that it is never held whole.
constexpr std::size_t kFlushAt = 1 << 20;

std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos)
      end = path.size();
    if (end > start)
      parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool is_string_type(std::uint32_t type) {
  return type == kTypeString || type == kTypeExpandString || type == kTypeMultiString;
}

// The value's data as a Windows 9x registry holds it: texts, and the bytes of string types
// that Wine had to write in hex (one without its final NUL, say), in the ANSI code page; a
// text gets back the NUL that ends it. Other data is written as stored.
std::string ansi_data(const WineValue& value) {
  if (value.is_text) {
    std::string data = cp1252_from_utf16(value.text);
    data.push_back('\0');
    return data;
  }
  if (!is_string_type(value.type))
    return value.bytes;
  const std::string& bytes = value.bytes;
  std::string data = cp1252_from_utf16(utf16_of_bytes(bytes));
  if (bytes.size() % 2 != 0)
    data.push_back(bytes.back());
  return data;
}

// Writes the keys of the export, adding the parents that have not been written yet since
// the key before.
class KeyLines {
 public:
  explicit KeyLines(std::string& out) : out_(out) {}

  void write(const std::vector<std::string>& key) {
    std::size_t common = common_length(key);
    // A key met again, or an ancestor after its subkeys, is written once more where the
    // file has it.
    if (common == key.size() && common > 0)
      --common;
    std::string path;
    for (std::size_t i = 0; i < key.size(); ++i) {
      if (i > 0)
        path.push_back('\\');
      path.append(key[i]);
      if (i >= common)
        append_key_lines(out_, path);
    }
    written_ = key;
  }

  // A root: written with its parents unless it is the key written last.
  void write_root(const std::vector<std::string>& key) {
    if (common_length(key) != key.size() || key.size() != written_.size())
      write(key);
  }

 private:
  std::size_t common_length(const std::vector<std::string>& key) const {
    std::size_t common = 0;
    while (common < key.size() && common < written_.size() &&
           same_ignoring_ascii_case(key[common], written_[common]))
      ++common;
    return common;
  }

  std::string& out_;
  std::vector<std::string> written_;
};

// Turns the events of one file into export lines below the root its header names.
class FileExport : public WineRegistryVisitor {
 public:
  FileExport(std::string& out, const std::function<void(std::string_view)>& sink, KeyLines& keys,
             std::string_view hive, const std::string& shown_as)
      : out_(out), sink_(sink), keys_(keys), hive_(hive), shown_as_(shown_as) {}

  void root(std::u16string_view path) override {
    std::vector<std::string> parts = components_of(cp1252_from_utf16(path));
    if (!parts.empty() && same_ignoring_ascii_case(parts.front(), "REGISTRY"))
      parts.erase(parts.begin());
    const std::string_view hive =
        parts.empty()                                        ? std::string_view{}
        : same_ignoring_ascii_case(parts.front(), "Machine") ? kMachineRoot
        : same_ignoring_ascii_case(parts.front(), "User")    ? kUsersRoot
                                                             : std::string_view{};
    if (hive != hive_)
      throw HiveError(shown_as_ + " is damaged: its keys do not lie in " + std::string(hive_));
    parts.front() = std::string(hive_);
    base_ = std::move(parts);
    // The key the file's keys lie in exists even when the file holds none.
    keys_.write_root(base_);
  }

  void key(std::u16string_view path) override {
    std::vector<std::string> key = base_;
    for (std::string& part : components_of(cp1252_from_utf16(path)))
      key.push_back(std::move(part));
    keys_.write(key);
    hand_on_when_full();
  }

  void value(const WineValue& value) override {
    append_value_line(out_, cp1252_from_utf16(value.name), value.type, ansi_data(value));
    hand_on_when_full();
  }

 private:
  // Key lines gather as values do: a run of keys without values is handed on as well.
  void hand_on_when_full() {
    if (out_.size() >= kFlushAt) {
      sink_(out_);
      out_.clear();
    }
  }

  std::string& out_;
  const std::function<void(std::string_view)>& sink_;
  KeyLines& keys_;
  std::string_view hive_;
  const std::string& shown_as_;
  std::vector<std::string> base_;
};

void export_file(const HiveFile& file, std::string_view hive, std::string& out,
                 const std::function<void(std::string_view)>& sink, KeyLines& keys) {
  FileExport lines(out, sink, keys, hive, file.shown_as);
  read_wine_registry_file(file.path, file.shown_as, lines);
}

}  // namespace

WineRegistryFiles WineRegistryFiles::of_prefix(const std::filesystem::path& prefix) {
  return {HiveFile{prefix / "system.reg", "system.reg"},
          HiveFile{prefix / "userdef.reg", "userdef.reg"},
          HiveFile{prefix / "user.reg", "user.reg"}};
}

void export_wine_registry(const WineRegistryFiles& files,
                          const std::function<void(std::string_view text)>& write) {
  std::string text;
  text.reserve(kFlushAt + (kFlushAt >> 2));
  text.append(kRegedit4FirstLine);
  KeyLines keys(text);
  export_file(files.system, kMachineRoot, text, write, keys);
  keys.write_root({std::string(kUsersRoot)});
  export_file(files.user_default, kUsersRoot, text, write, keys);
  export_file(files.user, kUsersRoot, text, write, keys);
  text.append(kRegedit4LastLine);
  write(text);
}

void export_wine_registry(const WineRegistryFiles& files, std::ostream& out) {
  export_wine_registry(files, [&out](std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
}

}  // namespace ombrelix::platform::registry
