#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// with --json (in either order), --retake-baselines, --help (or -h) or --version alone is
// refused, so a mistyped switch never starts a run on a drive. --json alone has no screen to
// stand beside. A last argument that is no switch is DRIVE_C (a folder, a disk image or a
// block device), and may follow any request that starts a run.
ProgramRequest program_request(std::span<const std::string_view> arguments);

// The DRIVE_C argument of a run, when given.
std::optional<std::string_view> drive_argument(std::span<const std::string_view> arguments);

// The arguments of a run without its DRIVE_C: what the run inside a disk image is given.
std::vector<std::string> arguments_without_drive(std::span<const std::string_view> arguments);

// What standard error gets for refused arguments, as GNU programs say it: one line naming the
// argument refused, then "Try 'ombrelix --help'.".
std::string refusal_text(std::span<const std::string_view> arguments);

// The text of --help.
std::string_view usage_text();
// One line: the program's name and version.
std::string_view version_text();

}  // namespace ombrelix::run
