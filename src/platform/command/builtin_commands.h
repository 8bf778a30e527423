#pragma once

#include <string>
#include <vector>

#include "platform/command/command_context.h"

namespace ombrelix::platform::command {

using Arguments = std::vector<std::string>;

// The built-in commands, one file each. None of them throws for a failure of its own: it
// says what went wrong on the screen and leaves things as they were.
void run_dir(const CommandContext& context, const Arguments& arguments);
void run_copy(const CommandContext& context, const Arguments& arguments);
void run_make_folder(const CommandContext& context, const Arguments& arguments);
void run_delete(const CommandContext& context, const Arguments& arguments);
void run_rename(const CommandContext& context, const Arguments& arguments);
void run_move(const CommandContext& context, const Arguments& arguments);
void run_ver(const CommandContext& context, const Arguments& arguments);
void run_start(const CommandContext& context, const Arguments& arguments);

}  // namespace ombrelix::platform::command
