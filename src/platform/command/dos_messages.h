#pragma once

#include <string_view>

#include "platform/command/builtin_commands.h"

namespace ombrelix::platform::command {

// Messages the commands show, in COMMAND.COM's words.
inline constexpr std::string_view kBadCommand = "Bad command or file name";
inline constexpr std::string_view kSyntaxError = "Syntax error";
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kAccessDenied = "Access denied";
inline constexpr std::string_view kFileCreationError = "File creation error";
inline constexpr std::string_view kInsufficientDiskSpace = "Insufficient disk space";
inline constexpr std::string_view kInsufficientMemory = "Insufficient memory";
inline constexpr std::string_view kInvalidParameter = "Invalid parameter";
inline constexpr std::string_view kRequiredParameterMissing = "Required parameter missing";
inline constexpr std::string_view kTooManyParameters = "Too many parameters";
inline constexpr std::string_view kInvalidSwitch = "Invalid switch";

// What DOS says when a file could not be written out: "Insufficient disk space" for a full
// disk (or a file grown past what the host allows), "File creation error" otherwise.
std::string_view write_failure_message(int host_errno);

// True when a name holds "*" or "?": patterns are not expanded, so no command acts on one.
bool is_wildcard(std::string_view name);

// True for "/x" arguments.
bool is_switch(std::string_view argument);

// Splits the arguments into switches (upper-cased) and names.
void split_switches(const Arguments& arguments, Arguments& switches, Arguments& names);

// False, with "Invalid switch - /X" on the screen, when there is a switch.
bool refuse_switches(const CommandContext& context, const Arguments& switches);

// False, with "Required parameter missing" or "Too many parameters - X" on the screen, unless
// there are `fewest` to `most` names.
bool has_name_count(const CommandContext& context, const Arguments& names, std::size_t fewest,
                    std::size_t most);

}  // namespace ombrelix::platform::command
