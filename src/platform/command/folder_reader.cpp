#include "platform/command/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "platform/command/dos_attributes.h"
#include "platform/command/fat_volume.h"
#include "platform/command/short_names.h"
#include "platform/cp437.h"
#include "platform/unique_fd.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

// What the long-name column shows for a character code page 437 lacks.
constexpr char kUnshownCharacter = '?';

// An entry as found, before its listing line is made.
struct FoundEntry {
  std::string host_name;   // the name to reach it by on the host
  std::string short_name;  // upper case
  std::string long_name;   // code page 437
};

std::vector<FoundEntry> entries_of_plain_folder(const fs::path& folder) {
  std::vector<std::string> names;
  if (DIR* stream = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(stream)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    ::closedir(stream);
  }
  const std::vector<std::string> short_names = assign_short_names(names);
  std::vector<FoundEntry> found;
  found.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    found.push_back({names[i], short_names[i], utf8_to_cp437(names[i], kUnshownCharacter)});
  }
  return found;
}

std::vector<FoundEntry> entries_of_fat_folder(const std::vector<FatNames>& names) {
  std::vector<FoundEntry> found;
  found.reserve(names.size());
  for (const FatNames& entry : names) {
    std::string short_name = utf8_to_cp437(entry.short_name, kUnshownCharacter);
    for (char& c : short_name)
      c = cp437_upper(c);
    const bool has_long_name = !entry.long_name.empty();
    found.push_back(
        {has_long_name ? entry.long_name : entry.short_name, short_name,
         has_long_name ? utf8_to_cp437(entry.long_name, kUnshownCharacter) : short_name});
  }
  return found;
}

// stat, or lstat for a link that leads nowhere; false when neither works.
bool status_of(const fs::path& path, struct stat& status) {
  return ::stat(path.c_str(), &status) == 0 || ::lstat(path.c_str(), &status) == 0;
}

// The folder being listed, held open so that each of its entries is looked up by its name
// alone instead of by the whole path again: half the cost of a stat, or of a look for its
// attributes, in a folder of thousands. A folder that cannot be opened has its entries
// looked up by their whole paths.
class OpenFolder {
 public:
  explicit OpenFolder(const fs::path& folder)
      : folder_(folder), fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

  // status_of the entry of that name.
  bool status_of_entry(const std::string& name, struct stat& status) const {
    if (!fd_.is_open())
      return status_of(folder_ / name, status);
    return ::fstatat(fd_.get(), name.c_str(), &status, 0) == 0 ||
           ::fstatat(fd_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  }

  // dos_attributes of the entry of that name.
  std::optional<std::uint32_t> attributes_of_entry(const std::string& name, bool on_fat) const {
    if (!fd_.is_open())
      return dos_attributes(folder_ / name, on_fat);
    return dos_attributes_in_folder(fd_.get(), folder_, name, on_fat);
  }

 private:
  const fs::path& folder_;
  UniqueFd fd_;
};

// Times are shown in the local time of the process, as DOS shows the local time FAT stores.
// A FAT volume mounted with tz=UTC hands the stored local time back as if it were UTC: run
// with TZ=UTC then to see it unchanged.
ListingEntry listing_entry(std::string short_name, std::string long_name,
                           const struct stat& status) {
  ListingEntry entry;
  entry.short_name = std::move(short_name);
  entry.long_name = std::move(long_name);
  entry.is_folder = S_ISDIR(status.st_mode);
  entry.size = entry.is_folder ? 0 : static_cast<std::uint64_t>(status.st_size);
  const std::time_t modified = status.st_mtime;
  ::localtime_r(&modified, &entry.modified);
  return entry;
}

ListingEntry folder_entry(const char* name, const std::tm& modified) {
  ListingEntry entry;
  entry.short_name = name;
  entry.long_name = name;
  entry.is_folder = true;
  entry.modified = modified;
  return entry;
}

// "." and ".." as DOS shows them: on FAT the times of the two entries themselves, which the
// driver does not hand out (it dates ".." by the parent folder, and the root folder by 1970).
// When the volume's sectors cannot be read, ".." takes the time of ".", both having been
// written when the folder was made.
void add_dot_entries(const fs::path& folder, bool on_fat, std::vector<ListingEntry>& listed) {
  if (on_fat) {
    if (const auto times = fat_dot_entry_times(folder)) {
      listed.push_back(folder_entry(".", times->dot));
      listed.push_back(folder_entry("..", times->dot_dot));
      return;
    }
  }
  struct stat status {};
  if (!status_of(folder, status))
    return;
  listed.push_back(listing_entry(".", ".", status));
  if (!on_fat && !status_of(folder / "..", status))
    return;
  listed.push_back(listing_entry("..", "..", status));
}

}  // namespace

std::vector<ListingEntry> read_listing_entries(const fs::path& folder, bool is_root) {
  std::vector<ListingEntry> listed;
  struct stat status {};
  const bool on_fat = is_fat_volume(folder);
  if (!is_root)
    add_dot_entries(folder, on_fat, listed);
  const auto fat_names = on_fat ? read_fat_names(folder) : std::nullopt;
  const std::vector<FoundEntry> found =
      fat_names ? entries_of_fat_folder(*fat_names) : entries_of_plain_folder(folder);
  const OpenFolder open_folder(folder);
  for (const FoundEntry& entry : found) {
    if (!open_folder.status_of_entry(entry.host_name, status))
      continue;
    if (hidden_from_dir(open_folder.attributes_of_entry(entry.host_name, on_fat)))
      continue;
    listed.push_back(listing_entry(entry.short_name, entry.long_name, status));
  }
  return listed;
}

}  // namespace ombrelix::platform::command
