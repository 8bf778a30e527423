#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/command_runner.h"
#include "platform/drive.h"
#include "platform/file_state.h"

namespace ombrelix::platform::command {

class ExportAhead;

// The command interpreter behind run command: parses a command line (command word, arguments,
// "> file" or "> nul") and runs dir, copy, md, del, rename, ver and
// "start /w c:\windows\regedit -e FILE" on drive C:. Unknown commands print
// "Bad command or file name". Every failure of a command is a message on the screen: a host
// file operation that fails (std::system_error), a path that leads off the drive
// (platform::Error). A lack of memory (std::bad_alloc) leaves run(), and so does any other
// exception, which is a fault of the program and never shown as the command's output.
//
// Of the lines it is told will come, it makes the registry export ahead (ExportAhead), for the
// next run of that very line.
class Interpreter : public CommandRunner {
 public:
  // settle_time: how long before the work ahead begins the files it reads must have been left
  // unchanged for it to count (tests that write them just before pass less).
  explicit Interpreter(const Drive& drive,
                       std::chrono::system_clock::duration settle_time = kWorkAheadSettleTime);
  ~Interpreter() override;
  void run(std::string_view command_line, const LineSink& screen) override;
  void prepare(std::string_view command_line) override;

 private:
  const Drive& drive_;
  std::chrono::system_clock::duration settle_time_;
  std::string prepared_line_;
  std::unique_ptr<ExportAhead> export_ahead_;
};

}  // namespace ombrelix::platform::command
