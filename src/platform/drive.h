#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::platform {

// Drive C: of the watched installation: a host folder. DOS paths ("c:\windows\win.ini",
// "C:\WINDOWS\\SYSTEM") resolve inside it as on FAT: every component is matched without
// regard to case, repeated backslashes count as one, and nothing resolves outside it.
class Drive {
 public:
  static constexpr const char* kEnvironmentVariable = "OMBRELIX_DRIVE_C";

  explicit Drive(std::filesystem::path root);

  // The folder named by OMBRELIX_DRIVE_C, else the current folder; nullopt-free: the caller
  // checks has_windows_folder() and refuses to start without one.
  static Drive from_environment();

  const std::filesystem::path& root() const { return root_; }
  bool has_windows_folder() const;

  // The Wine prefix this drive is the drive_c of: the folder above the drive's root, once
  // links are followed, when it holds Wine's system.reg. nullopt for every other drive.
  std::optional<std::filesystem::path> wine_prefix() const;

  // The host path for a DOS path. Existing components take their on-disk spelling; the
  // first missing one and all after it keep the spelling as written. On a Wine prefix,
  // C:\WINDOWS\SYSTEM is the folder where Wine gives the prefix's 32-bit programs their
  // system folder: windows\syswow64 in a 64-bit prefix, windows\system32 in a 32-bit one. "." and
  // ".." never climb above the drive's root. A path that a link inside the drive would lead out of
  // it (dangling links included, as a file created through one would land outside) raises Error 75:
  // the drive's contents are never read or written elsewhere through it.
  std::filesystem::path resolve(std::string_view dos_path) const;

  // The path as drive C: shows it, for every message the user reads: a host path inside the
  // drive becomes "C:\" and its components with backslashes, in their host spelling
  // ("C:\WINDOWS\SYSTEM.DAT"). A path outside the drive is shown by its last component
  // alone, so that no host folder ever appears on the DOS screen.
  std::string dos_path_of(const std::filesystem::path& host_path) const;

 private:
  // The components of a DOS path below the root, with the Windows system folder of a Wine
  // prefix put where Wine puts it.
  std::vector<std::string> components_below_root(std::string_view dos_path) const;

  std::filesystem::path root_;
};

}  // namespace ombrelix::platform
