#include "platform/command/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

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

// The names the host keeps the folder's entries under, in its order.
std::vector<std::string> host_names_of_plain_folder(const fs::path& folder) {
  std::vector<std::string> names;
  if (DIR* stream = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(stream)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..")
        names.emplace_back(name);
    }
    ::closedir(stream);
  }
  return names;
}

std::vector<std::string> host_names_of_fat_folder(const std::vector<FatNames>& names) {
  std::vector<std::string> host_names;
  host_names.reserve(names.size());
  for (const FatNames& entry : names)
    host_names.push_back(entry.long_name.empty() ? entry.short_name : entry.long_name);
  return host_names;
}

// An entry's names as dir shows them.
struct ShownNames {
  std::string short_name;  // upper case
  std::string long_name;   // code page 437
};

std::vector<ShownNames> shown_names_of_plain_folder(const std::vector<std::string>& host_names) {
  std::vector<std::string> short_names = assign_short_names(host_names);
  std::vector<ShownNames> shown;
  shown.reserve(host_names.size());
  for (std::size_t i = 0; i < host_names.size(); ++i)
    shown.push_back({std::move(short_names[i]), utf8_to_cp437(host_names[i], kUnshownCharacter)});
  return shown;
}

std::vector<ShownNames> shown_names_of_fat_folder(const std::vector<FatNames>& names) {
  std::vector<ShownNames> shown;
  shown.reserve(names.size());
  for (const FatNames& entry : names) {
    std::string short_name = utf8_to_cp437(entry.short_name, kUnshownCharacter);
    for (char& c : short_name)
      c = cp437_upper(c);
    const bool has_long_name = !entry.long_name.empty();
    shown.push_back({short_name, has_long_name ? utf8_to_cp437(entry.long_name, kUnshownCharacter)
                                               : short_name});
  }
  return shown;
}

// stat, or lstat for a link that leads nowhere; false when neither works.
bool status_of(const fs::path& path, struct stat& status) {
  return ::stat(path.c_str(), &status) == 0 || ::lstat(path.c_str(), &status) == 0;
}

// The folder being listed, held open so that each of its entries is looked up by its name
// alone instead of by the whole path again: half the cost of a stat in a folder of
// thousands. A folder that cannot be opened has its entries looked up by their whole paths.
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

// What a listing line takes from an entry's status.
struct EntryStatus {
  bool is_folder = false;
  std::uint64_t size = 0;
  std::time_t modified = 0;
};

EntryStatus entry_status(const struct stat& status) {
  const bool is_folder = S_ISDIR(status.st_mode);
  return {is_folder, is_folder ? 0 : static_cast<std::uint64_t>(status.st_size), status.st_mtime};
}

// Times are shown in the local time of the process, as DOS shows the local time FAT stores.
// A FAT volume mounted with tz=UTC hands the stored local time back as if it were UTC: run
// with TZ=UTC then to see it unchanged.
ListingEntry listing_entry(std::string short_name, std::string long_name,
                           const EntryStatus& status) {
  ListingEntry entry;
  entry.short_name = std::move(short_name);
  entry.long_name = std::move(long_name);
  entry.is_folder = status.is_folder;
  entry.size = status.size;
  ::localtime_r(&status.modified, &entry.modified);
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
  listed.push_back(listing_entry(".", ".", entry_status(status)));
  if (!on_fat && !status_of(folder / "..", status))
    return;
  listed.push_back(listing_entry("..", "..", entry_status(status)));
}

// The status of an entry dir shows; nullopt for one it leaves out, hidden or gone.
std::optional<EntryStatus> shown_entry_status(const OpenFolder& open_folder,
                                              const std::string& name, bool on_fat) {
  struct stat status {};
  if (!open_folder.status_of_entry(name, status) ||
      hidden_from_dir(open_folder.attributes_of_entry(name, on_fat)))
    return std::nullopt;
  return entry_status(status);
}

}  // namespace

std::vector<ListingEntry> read_listing_entries(const fs::path& folder, bool is_root) {
  std::vector<ListingEntry> listed;
  const bool on_fat = is_fat_volume(folder);
  if (!is_root)
    add_dot_entries(folder, on_fat, listed);
  const auto fat_names = on_fat ? read_fat_names(folder) : std::nullopt;
  const std::vector<std::string> host_names =
      fat_names ? host_names_of_fat_folder(*fat_names) : host_names_of_plain_folder(folder);
  // Short names are given with every entry's name in view, hidden ones included.
  std::vector<ShownNames> shown =
      fat_names ? shown_names_of_fat_folder(*fat_names) : shown_names_of_plain_folder(host_names);
  const OpenFolder open_folder(folder);
  listed.reserve(listed.size() + host_names.size());
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    if (const auto status = shown_entry_status(open_folder, host_names[i], on_fat)) {
      listed.push_back(
          listing_entry(std::move(shown[i].short_name), std::move(shown[i].long_name), *status));
    }
  }
  return listed;
}

}  // namespace ombrelix::platform::command
