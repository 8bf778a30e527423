#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/command/command_line.h"
#include "platform/command/replacement_file.h"
#include "platform/command_runner.h"
#include "platform/drive.h"

namespace ombrelix::platform::command {

// The standard output of one command: the screen, nothing, or a file on the drive, with
// CR LF after each line as DOS writes text. A file given with ">" is written beside the
// target and takes its place only once the command has ended and every byte reached the
// disk: a full disk never leaves a short file that a later reader would take for the whole
// output. ">>" appends to the file as it stands.
class OutputRedirection {
 public:
  OutputRedirection(const Redirection& redirection, const Drive& drive, const LineSink& screen);
  // The sink refers to this object: it stays where it was made.
  OutputRedirection(const OutputRedirection&) = delete;
  OutputRedirection& operator=(const OutputRedirection&) = delete;

  // False when the file could not be created; the command must not run then.
  bool ready() const { return ready_; }
  const LineSink& sink() const { return sink_; }

  // Called once the command has ended: puts the output file in place. When a write failed,
  // shows the DOS message for it on the screen and leaves no file of the target's name, so
  // that whoever opens it next finds it missing instead of reading part of the output.
  void finish(const LineSink& screen);

 private:
  void keep(std::string_view line);
  void write_out();

  std::filesystem::path target_;
  std::unique_ptr<ReplacementFile> replacement_;
  std::unique_ptr<std::ofstream> appended_;
  std::string pending_;
  int failure_ = 0;  // the host's error number of the first failed write, 0 while none
  LineSink sink_;
  bool ready_ = true;
};

}  // namespace ombrelix::platform::command
