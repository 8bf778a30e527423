#pragma once

#include "platform/command_runner.h"
#include "platform/drive.h"

namespace ombrelix::platform::command {

class ExportAhead;

// What a built-in command works with: the drive, its standard output (a redirected file,
// nowhere, or the screen) and the screen, where its error messages always go; and the export
// made ahead for this command line, if there is one.
struct CommandContext {
  const Drive& drive;
  const LineSink& output;
  const LineSink& screen;
  ExportAhead* export_ahead = nullptr;
};

}  // namespace ombrelix::platform::command
