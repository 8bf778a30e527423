#pragma once

#include <filesystem>
#include <string>

namespace ombrelix::platform::command {

// The ver text of a Wine prefix: the Windows version Wine applies to its programs, in the
// order Wine decides it. First the Version value under HKEY_CURRENT_USER\Software\Wine
// (user.reg), when it is one of Wine's version names (exactly, case included); else the
// version values of the registry itself, the NT ones under
// Software\Microsoft\Windows NT\CurrentVersion, then the Windows 9x VersionNumber (system.reg);
// else Wine 8's own default, Windows 7. Windows 95, 98 and Me read as their own ver text does
// ("Windows 98 [Version 4.10.2222]"); every other version as
// "Microsoft Windows [Version 6.1.7601]", which names no Windows 9x version.
std::string wine_version_text(const std::filesystem::path& prefix);

}  // namespace ombrelix::platform::command
