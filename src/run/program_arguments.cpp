#include "run/program_arguments.h"

namespace ombrelix::run {
namespace {

constexpr std::string_view kUsage =
    "Usage: ombrelix [--batch [--json]]\n"
    "       ombrelix --retake-baselines\n"
    "       ombrelix --help | --version\n"
    "\n"
    "Change monitor for a Windows 95 or 98 installation: shows on an 80 x 25 screen\n"
    "what changed in win.ini, system.ini, the listings of C:\\WINDOWS and\n"
    "C:\\WINDOWS\\SYSTEM and the registry since the run before. The first run shows a\n"
    "disclaimer and takes the first snapshots; every later run compares with the\n"
    "state the run before left.\n"
    "\n"
    "Drive C: is the folder named by OMBRELIX_DRIVE_C; when that is not set, the\n"
    "current folder, if it holds a WINDOWS folder. Snapshots and logs are kept in\n"
    "the store folder C:\\WINDOWS\\OMBRELIX, on the host WINDOWS/ombrelix inside\n"
    "drive C: (the Windows folder in its own spelling); remove that folder to start\n"
    "over.\n"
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

}  // namespace

ProgramRequest program_request(std::span<const std::string_view> arguments) {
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

std::string_view usage_text() {
  return kUsage;
}

std::string_view version_text() {
  return kVersion;
}

}  // namespace ombrelix::run
