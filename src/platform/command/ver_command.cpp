/*
 * Prints the installation's version text between two blank output lines, or, given arguments, only
 * an error line on the screen that quotes the first one.
 */
#include "platform/command/builtin_commands.h"
#include "platform/command/dos_messages.h"
#include "platform/command/version_text.h"

namespace ombrelix::platform::command {

void run_ver(const CommandContext& context, const Arguments& arguments) {
  if (!arguments.empty()) {
    context.screen(std::string(kInvalidSwitch) + " - " + arguments.front());
    return;
  }
  context.output("");
  context.output(installation_version_text(context.drive));
  context.output("");
}

}  // namespace ombrelix::platform::command
