#include "platform/command/registry_source.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemHive = "C:\\WINDOWS\\SYSTEM.DAT";
constexpr const char* kUserHive = "C:\\WINDOWS\\USER.DAT";

// A hive and the name its faults are shown under: its path as drive C: shows it.
registry::HiveFile hive_file(const Drive& drive, const char* dos_path) {
  const fs::path host = drive.resolve(dos_path);
  return registry::HiveFile{host, drive.dos_path_of(host)};
}

// The registry files of the Wine prefix the drive belongs to, each shown as drive C: shows
// a file outside it.
registry::WineRegistryFiles wine_registry_files(const Drive& drive, const fs::path& prefix) {
  registry::WineRegistryFiles files = registry::WineRegistryFiles::of_prefix(prefix);
  for (registry::HiveFile* file : {&files.system, &files.user_default, &files.user})
    file->shown_as = drive.dos_path_of(file->path);
  return files;
}

}  // namespace

RegistrySource::RegistrySource(const Drive& drive) {
  if (const auto prefix = drive.wine_prefix()) {
    wine_ = wine_registry_files(drive, *prefix);
    return;
  }
  system_ = hive_file(drive, kSystemHive);
  user_ = hive_file(drive, kUserHive);
}

std::vector<fs::path> RegistrySource::files() const {
  if (wine_)
    return {wine_->system.path, wine_->user_default.path, wine_->user.path};
  return {system_.path, user_.path};
}

void RegistrySource::export_to(const std::function<void(std::string_view text)>& write) const {
  if (wine_)
    registry::export_wine_registry(*wine_, write);
  else
    registry::export_registry(system_, user_, write);
}

}  // namespace ombrelix::platform::command
