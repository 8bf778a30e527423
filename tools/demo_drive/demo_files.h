#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrelix::tools::demo_drive {

// Settings files as a fresh Windows 98 installation has them, with CR LF line ends.
std::string win_ini_text();
std::string system_ini_text();
std::string autoexec_bat_text();
std::string config_sys_text();

// A program image of the given size: an "MZ" header and then bytes that follow from the
// name, so that every file is different but always the same.
std::string program_bytes(std::string_view name, std::size_t size);

// COMMAND.COM carrying its version text among its messages.
std::string command_com_bytes(std::string_view version_text);

}  // namespace ombrelix::tools::demo_drive
