#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

#include "platform/registry/registry_export.h"

namespace ombrelix::platform::registry {

// The registry files of a Wine prefix, beside its drive_c, and the names they are shown
// under in messages.
struct WineRegistryFiles {
  HiveFile system;        // system.reg: HKEY_LOCAL_MACHINE
  HiveFile user_default;  // userdef.reg: HKEY_USERS\.Default
  HiveFile user;          // user.reg: the user's key under HKEY_USERS

  static WineRegistryFiles of_prefix(const std::filesystem::path& prefix);
};

// Writes the prefix's registry as a Windows 9x regedit exports a whole registry: REGEDIT4
// text with CR LF line ends, HKEY_LOCAL_MACHINE from system.reg, then HKEY_USERS from
// userdef.reg and user.reg, each under the key its header names. Keys and values come in
// the order the files hold them; a key the files leave implied, being only the parent of
// others, is written where it is first needed. Names and texts are written in the ANSI code
// page. The text goes out in pieces as the files are read; what is held meanwhile is one
// file and a piece. Throws HiveError when a file is missing or damaged, after the text
// written so far: the caller must drop what it got then.
void export_wine_registry(const WineRegistryFiles& files,
                          const std::function<void(std::string_view text)>& write);
// The same, into a stream.
void export_wine_registry(const WineRegistryFiles& files, std::ostream& out);

}  // namespace ombrelix::platform::registry
