#pragma once

#include "platform/command_runner.h"
#include "platform/drive.h"

namespace ombrelix::platform::command {

// What a built-in command works with: the drive, its standard output (a redirected file,
// nowhere, or the screen) and the screen, where its error messages always go.
struct CommandContext {
  const Drive& drive;
  const LineSink& output;
  const LineSink& screen;
};

}  // namespace ombrelix::platform::command
