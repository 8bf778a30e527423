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
  // A command line the run will run later, when it gets there: the runner may do part of its
  // work ahead, meanwhile, as long as running the line then gives exactly what it would have
  // given without. Runners that have nothing to do ahead ignore it.
  virtual void prepare(std::string_view /*command_line*/) {}
};

}  // namespace ombrelix::platform
