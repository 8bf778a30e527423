#include "platform/drive.h"

#include <cstdlib>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"

namespace ombrelix::platform {
namespace {

namespace fs = std::filesystem;

// The components of a DOS path below the drive's root: drive letter dropped, backslashes and
// slashes as separators, empty components (repeated separators) and "." skipped, ".." taking
// one component back but never above the root.
std::vector<std::string> components_of(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':')
    dos_path.remove_prefix(2);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= dos_path.size()) {
    std::size_t end = dos_path.find_first_of("\\/", start);
    if (end == std::string_view::npos)
      end = dos_path.size();
    const std::string_view part = dos_path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// The on-disk spelling of `name` inside `folder`, when an entry matches it without regard to
// case. An exact match wins over a case-folded one, and the upper-case spelling, which the
// disks of Windows 9x hold, over any other: a folder of a thousand files is then not read for
// each name written in another case. Among other spellings the folder's first one wins.
std::optional<std::string> find_entry(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::exists(folder / name, error))
    return name;
  if (const std::string upper = ascii_upper(name);
      upper != name && fs::exists(folder / upper, error))
    return upper;
  std::optional<std::string> found;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (same_ignoring_ascii_case(entry, name)) {
      found = entry;
      break;
    }
  }
  return found;
}

// Where Wine gives 32-bit programs their system folder: a 64-bit prefix redirects their
// windows\system32 to windows\syswow64, a 32-bit prefix has no syswow64 and no redirection.
std::string wine_system_folder(const fs::path& windows) {
  std::error_code error;
  if (const auto wow64 = find_entry(windows, "syswow64");
      wow64 && fs::is_directory(windows / *wow64, error))
    return *wow64;
  return "system32";
}

bool names_windows_system(const std::vector<std::string>& parts) {
  return parts.size() >= 2 && same_ignoring_ascii_case(parts[0], "windows") &&
         same_ignoring_ascii_case(parts[1], "system");
}

// Links are followed this many times at most, as the host does before it gives up (ELOOP).
constexpr int kMostLinksFollowed = 40;

// Where a path leads once every link in it is followed, dangling ones included: a dangling
// link at the end is where a file created through it would appear.
fs::path where_it_leads(fs::path path) {
  std::error_code error;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    path = fs::weakly_canonical(path, error);
    if (error)
      return {};
    if (!fs::is_symlink(fs::symlink_status(path, error)))
      return path;
    const fs::path target = fs::read_symlink(path, error);
    if (error)
      return {};
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return {};
}

bool lies_within(const fs::path& path, const fs::path& folder) {
  if (path.empty() || folder.empty())
    return false;
  auto inner = path.begin();
  for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
    if (inner == path.end() || *inner != *outer)
      return false;
  }
  return true;
}

bool is_link(const fs::path& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error));
}

// The path made absolute and lexically tidy, with no empty last component from a trailing
// separator, so that two spellings of one folder compare equal component by component.
fs::path tidy(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error)
    absolute = path;
  absolute = absolute.lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path())
    absolute = absolute.parent_path();
  return absolute;
}

}  // namespace

Drive::Drive(fs::path root) : root_(std::move(root)) {}

Drive Drive::from_environment() {
  const char* configured = std::getenv(kEnvironmentVariable);
  if (configured != nullptr && *configured != '\0')
    return Drive(fs::path(configured));
  std::error_code error;
  return Drive(fs::current_path(error));
}

bool Drive::has_windows_folder() const {
  std::error_code error;
  try {
    return fs::is_directory(resolve("c:\\windows"), error);
  } catch (const Error&) {
    return false;
  }
}

std::optional<fs::path> Drive::wine_prefix() const {
  std::error_code error;
  fs::path root = fs::weakly_canonical(fs::absolute(root_, error), error);
  if (!root.has_filename())
    root = root.parent_path();
  if (error || !root.has_parent_path() || root == root.root_path())
    return std::nullopt;
  const fs::path prefix = root.parent_path();
  if (!fs::is_regular_file(prefix / "system.reg", error))
    return std::nullopt;
  return prefix;
}

// A Windows 9x installer puts its DLLs in C:\WINDOWS\SYSTEM, which a program run by Wine
// finds in the folder Wine gives it; so does every command of the monitor.
std::vector<std::string> Drive::components_below_root(std::string_view dos_path) const {
  std::vector<std::string> parts = components_of(dos_path);
  if (names_windows_system(parts) && wine_prefix()) {
    if (const auto windows = find_entry(root_, parts[0]))
      parts[1] = wine_system_folder(root_ / *windows);
  }
  return parts;
}

fs::path Drive::resolve(std::string_view dos_path) const {
  fs::path host = root_;
  bool exists = true;
  bool through_link = false;
  for (const std::string& part : components_below_root(dos_path)) {
    if (exists) {
      if (const auto entry = find_entry(host, part)) {
        host /= *entry;
        through_link = through_link || is_link(host);
        continue;
      }
      exists = false;
    }
    host /= part;
  }
  if (through_link && !lies_within(where_it_leads(host), where_it_leads(root_)))
    throw Error(kPathFileAccessError);
  return host;
}

std::string Drive::dos_path_of(const fs::path& host_path) const {
  const fs::path host = tidy(host_path);
  const fs::path root = tidy(root_);
  if (!lies_within(host, root))
    return host.filename().string();
  std::string shown = "C:";
  for (auto part = std::next(host.begin(), std::distance(root.begin(), root.end()));
       part != host.end(); ++part) {
    shown += '\\';
    shown += part->string();
  }
  if (shown.size() == 2)
    shown += '\\';
  return shown;
}

}  // namespace ombrelix::platform
