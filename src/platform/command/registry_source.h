#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/drive.h"
#include "platform/registry/registry_export.h"
#include "platform/registry/wine_export.h"

namespace ombrelix::platform::command {

// What the export of drive C:'s registry reads: the Wine prefix's registry files when the drive
// belongs to one, else the hives of Windows, each named as drive C: shows it.
class RegistrySource {
 public:
  // Raises Error 75 when a hive's path leads off the drive.
  explicit RegistrySource(const Drive& drive);

  // The files the export reads, in the order it reads them.
  std::vector<std::filesystem::path> files() const;

  // Writes the whole export as REGEDIT4 text (see registry::export_registry); throws
  // registry::HiveError for a file that cannot be read, after the text written so far.
  void export_to(const std::function<void(std::string_view text)>& write) const;

 private:
  std::optional<registry::WineRegistryFiles> wine_;
  registry::HiveFile system_;
  registry::HiveFile user_;
};

}  // namespace ombrelix::platform::command
