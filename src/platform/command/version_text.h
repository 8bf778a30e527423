#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/drive.h"

namespace ombrelix::platform::command {

// What ver says when the installation tells nothing about its version. It names no
// Windows version, so the Windows 9x probe fails on it.
inline constexpr std::string_view kOwnVersionText = "Ombrelix command interpreter [Version 2.0]";

// The version text COMMAND.COM carries: from "Windows" to the "]" closing "[Version ...".
std::optional<std::string> version_in_command_com(std::string_view bytes);

// The text built from the registry's Version and VersionNumber values, in the form ver
// shows it: "Windows 98 [Version 4.10.2222]", "Windows 95. [Version 4.00.950]".
std::string version_from_values(std::string_view version, std::string_view number);

// The installation's version text. On a Wine prefix's drive_c, the version Wine applies
// (wine_version_text). Elsewhere from C:\COMMAND.COM, else from the registry in
// C:\WINDOWS\SYSTEM.DAT, else kOwnVersionText.
std::string installation_version_text(const Drive& drive);

}  // namespace ombrelix::platform::command
