#pragma once

#include <fstream>
#include <memory>

#include "platform/command/command_line.h"
#include "platform/command_runner.h"
#include "platform/drive.h"

namespace ombrelix::platform::command {

// The standard output of one command: the screen, nothing, or a file on the drive that is
// created (or emptied, or opened for appending with ">>") before the command runs, with
// CR LF after each line as DOS writes text.
class OutputRedirection {
 public:
  OutputRedirection(const Redirection& redirection, const Drive& drive, const LineSink& screen);

  // False when the file could not be opened; the command must not run then.
  bool ready() const { return ready_; }
  const LineSink& sink() const { return sink_; }

 private:
  std::unique_ptr<std::ofstream> file_;
  LineSink sink_;
  bool ready_ = true;
};

}  // namespace ombrelix::platform::command
