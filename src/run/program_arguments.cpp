#include "run/program_arguments.h"

namespace ombrelix::run {
namespace {

constexpr std::string_view kUsage =
    "Usage: ombrelix [--batch [--json]] [DRIVE_C]\n"
    "       ombrelix --retake-baselines [DRIVE_C]\n"
    "       ombrelix --help | --version\n"
    "\n"
    "Change monitor for a Windows 95 or 98 installation: shows on an 80 x 25 screen\n"
    "what changed in win.ini, system.ini, the listings of C:\\WINDOWS and\n"
    "C:\\WINDOWS\\SYSTEM and the registry since the run before. The first run shows a\n"
    "disclaimer and takes the first snapshots; every later run compares with the\n"
    "state the run before left.\n"
    "\n"
    "Drive C: is DRIVE_C, else what OMBRELIX_DRIVE_C names; when neither is given,\n"
    "the current folder, if it holds a WINDOWS folder. A virtual machine's disk\n"
    "image (raw, qcow2, VDI, VMDK or VHD) or a block device is mounted in a\n"
    "user-mode Linux kernel for the run; shut the virtual machine down first.\n"
    "Snapshots and logs are kept in the store folder C:\\WINDOWS\\OMBRELIX, on the\n"
    "host WINDOWS/ombrelix inside drive C: (the Windows folder in its own\n"
    "spelling); remove that folder to start over.\n"
    "\n"
    "  --batch    the same run without screen, pauses or keys, for scripts: the\n"
    "             findings of each run log go to standard output as UTF-8 text,\n"
    "             the disclaimer of a first run and error messages to standard\n"
    "             error; no terminal needed, and a first run needs no key\n"
    "  --retake-baselines\n"
    "             take the present state as the baselines the next run compares\n"
    "             with, keeping the history logs: for a store folder that lost a\n"
    "             baseline (the run then refuses to start and says so)\n"
    "  --json     with --batch: instead of the report, every change between the\n"
    "             snapshots, reported or not, as JSON Lines, then a summary line\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Exit status: 0 the run ended (with --batch: no change found), 1 changes found\n"
    "(--batch only), 2 trouble: a bad argument, no terminal, no drive C:, or a run\n"
    "that ended on an error (its abort message and what failed go to standard\n"
    "error).\n"
    "\n"
    "See ombrelix(1).\n";

constexpr std::string_view kVersion = "ombrelix " OMBRELIX_VERSION "\n";

// A switch is no drive, nor is DOS's way of asking for help.
bool is_drive(std::string_view argument) {
  return !argument.empty() && !argument.starts_with('-') && argument != "/?";
}

ProgramRequest request_without_drive(std::span<const std::string_view> arguments) {
  if (arguments.empty())
    return ProgramRequest::kRun;
  if (arguments.size() == 2) {
    const bool batch = arguments[0] == "--batch" || arguments[1] == "--batch";
    const bool json = arguments[0] == "--json" || arguments[1] == "--json";
    return batch && json ? ProgramRequest::kBatchJson : ProgramRequest::kRefused;
  }
  if (arguments.size() > 2)
    return ProgramRequest::kRefused;
  const std::string_view argument = arguments.front();
  if (argument == "--batch")
    return ProgramRequest::kBatch;
  if (argument == "--retake-baselines")
    return ProgramRequest::kRetakeBaselines;
  if (argument == "--json")
    return ProgramRequest::kJsonWithoutBatch;
  if (argument == "--help")
    return ProgramRequest::kHelp;
  if (argument == "--version")
    return ProgramRequest::kVersion;
  return ProgramRequest::kRefused;
}

}  // namespace

ProgramRequest program_request(std::span<const std::string_view> arguments) {
  if (arguments.empty() || !is_drive(arguments.back()))
    return request_without_drive(arguments);
  const ProgramRequest request = request_without_drive(arguments.first(arguments.size() - 1));
  switch (request) {
    case ProgramRequest::kRun:
    case ProgramRequest::kBatch:
    case ProgramRequest::kBatchJson:
    case ProgramRequest::kRetakeBaselines:
      return request;
    default:
      return ProgramRequest::kRefused;
  }
}

std::optional<std::string_view> drive_argument(std::span<const std::string_view> arguments) {
  if (!arguments.empty() && is_drive(arguments.back()) &&
      program_request(arguments) != ProgramRequest::kRefused)
    return arguments.back();
  return std::nullopt;
}

std::vector<std::string> arguments_without_drive(std::span<const std::string_view> arguments) {
  if (drive_argument(arguments))
    arguments = arguments.first(arguments.size() - 1);
  return std::vector<std::string>(arguments.begin(), arguments.end());
}

std::string_view usage_text() {
  return kUsage;
}

std::string_view version_text() {
  return kVersion;
}

}  // namespace ombrelix::run
