/*
 * Argument checks and error wording shared by the commands. split_switches comes first, since the
 * two checks work on the lists it fills; each check puts its own refusal on the screen and returns
 * false, so the caller only has to stop.
 */
#include "platform/command/dos_messages.h"

#include <cerrno>

#include "platform/ascii.h"
#include "platform/command/command_line.h"

namespace ombrelix::platform::command {

std::string_view write_failure_message(int host_errno) {
  switch (host_errno) {
    case ENOSPC:
    case EFBIG:
    // A used-up disk quota is reported like a full disk.
    case EDQUOT:
      return kInsufficientDiskSpace;
    default:
      return kFileCreationError;
  }
}

bool is_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool is_switch(std::string_view argument) {
  return !argument.empty() && argument[0] == '/';
}

bool refuse_switches(const CommandContext& context, const Arguments& switches) {
  if (switches.empty())
    return true;
  context.screen(std::string(kInvalidSwitch) + " - " + switches.front());
  return false;
}

bool has_name_count(const CommandContext& context, const Arguments& names, std::size_t fewest,
                    std::size_t most) {
  if (names.size() < fewest) {
    context.screen(kRequiredParameterMissing);
    return false;
  }
  if (names.size() > most) {
    // Indexes start at zero, so names[most] is the first name too many: with most = 1 it is the
    // second name.
    context.screen(std::string(kTooManyParameters) + " - " + names[most]);
    return false;
  }
  return true;
}

// Appends without clearing, so callers pass empty lists; order is kept within each list.
void split_switches(const Arguments& arguments, Arguments& switches, Arguments& names) {
  for (const std::string& argument : arguments) {
    if (is_switch(argument)) {
      switches.push_back(ascii_upper(argument));
    } else {
      names.push_back(argument);
    }
  }
}

}  // namespace ombrelix::platform::command
