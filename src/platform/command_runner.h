#pragma once

#include <functional>
#include <string_view>

namespace ombrelix::platform {

// Receives the screen output of a command one line at a time, without its line end.
using LineSink = std::function<void(std::string_view line)>;

// Runs one command line to its end. Output that the line does not redirect, error messages
// included, goes to the sink. Nothing of the command's outcome is returned.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual void run(std::string_view command_line, const LineSink& screen) = 0;
};

}  // namespace ombrelix::platform
