#pragma once

#include <string_view>

#include "platform/command_runner.h"
#include "platform/drive.h"

namespace ombrelix::platform::command {

// The command interpreter behind run command: parses a command line (command word, arguments,
// "> file" or "> nul") and runs dir, copy, md, del, rename, ver and
// "start /w c:\windows\regedit -e FILE" on drive C:. Unknown commands print
// "Bad command or file name". Every failure of a command is a message on the screen: a host
// file operation that fails (std::system_error), a path that leads off the drive
// (platform::Error). A lack of memory (std::bad_alloc) leaves run(), and so does any other
// exception, which is a fault of the program and never shown as the command's output.
class Interpreter : public CommandRunner {
 public:
  explicit Interpreter(const Drive& drive) : drive_(drive) {}
  void run(std::string_view command_line, const LineSink& screen) override;

 private:
  const Drive& drive_;
};

}  // namespace ombrelix::platform::command
