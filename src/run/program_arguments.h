#pragma once

#include <span>
#include <string_view>

namespace ombrelix::run {

// What the monitor was asked to do by its command line.
enum class ProgramRequest {
  kRun,
  kBatch,
  kBatchJson,
  kRetakeBaselines,
  kHelp,
  kVersion,
  kJsonWithoutBatch,
  kRefused
};

// Decides from the arguments after the program's name; anything but none, --batch, --batch
// with --json (in either order), --help or --version alone is refused, so a mistyped switch
// never starts a run on a drive. --json alone has no screen to stand beside.
ProgramRequest program_request(std::span<const std::string_view> arguments);

// The text of --help, also shown on standard error with a refused argument.
std::string_view usage_text();
// One line: the program's name and version.
std::string_view version_text();

}  // namespace ombrelix::run
