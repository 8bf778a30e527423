/*
 * Turns the command line into one request and splits off a drive given as the last argument.
 * program_request sets such a drive aside and has request_without_drive match the rest against the
 * accepted switches. Nothing is kept between calls: the drive, the arguments without it and the
 * refusal text are each worked out by asking program_request again, so they agree with its
 * verdict.
 */
#include "run/program_arguments.h"

#include "platform/ascii.h"

namespace ombrelix::run {
namespace {

constexpr std::string_view kUsage =
    "Usage: ombrelix [--batch [--json] | --retake-baselines] [DRIVE_C]\n"
    "       ombrelix -h | --help | --version\n"
    "\n"
    "Shows on an 80 x 25 screen what changed in a Windows 95 or 98 installation\n"
    "since the run before: win.ini, system.ini, the listings of C:\\WINDOWS and\n"
    "C:\\WINDOWS\\SYSTEM, and the registry. The first run only takes snapshots.\n"
    "\n"
    "Drive C: is DRIVE_C, else the folder OMBRELIX_DRIVE_C names, else the current\n"
    "folder if it holds a WINDOWS folder; a disk image (raw, qcow2, VDI, VMDK, VHD)\n"
    "or block device is mounted in a user-mode Linux kernel; shut the VM down first.\n"
    "Snapshots and logs: C:\\WINDOWS\\OMBRELIX (host: WINDOWS/ombrelix in drive C:).\n"
    "\n"
    "  --batch     the same run without screen, pauses or keys: the findings go to\n"
    "              standard output, the disclaimer and errors to standard error\n"
    "  --retake-baselines  take the present state as the next baselines, keeping\n"
    "              the history logs (for a store folder that lost one)\n"
    "  --json      with --batch: instead of the report, every change between the\n"
    "              snapshots, reported or not, as JSON Lines, then a summary line\n"
    "  -h, --help  show this text and end\n"
    "  --version   show the version and end\n"
    "\n"
    "Exit status: 0 the run ended (--batch: no change), 1 --batch found changes,\n"
    "2 trouble: a bad argument or terminal, no drive C:, the drive in use, an abort.\n"
    "See ombrelix(1).\n";

constexpr std::string_view kHint = "Try 'ombrelix --help'.\n";

// OMBRELIX_VERSION must be a string literal, since it is joined to its neighbours at compile time.
constexpr std::string_view kVersion = "ombrelix " OMBRELIX_VERSION "\n";

// A switch is no drive, nor is DOS's way of asking for help.
bool is_drive(std::string_view argument) {
  // An empty argument is no drive either: program_request then refuses it instead of starting a
  // run without a drive.
  return !argument.empty() && !argument.starts_with('-') && argument != "/?";
}

ProgramRequest request_without_drive(std::span<const std::string_view> arguments) {
  if (arguments.empty())
    return ProgramRequest::kRun;
  if (arguments.size() == 2) {
    // Either order passes, but a doubled switch does not: --batch --batch leaves json false and is
    // refused.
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
  // Kept apart from kRefused so that refusal_text can name the missing --batch.
  if (argument == "--json")
    return ProgramRequest::kJsonWithoutBatch;
  if (argument == "--help" || argument == "-h")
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
    // Requests that start no run take no drive: --help disk.img comes back from the call above as
    // kHelp and is refused here.
    default:
      return ProgramRequest::kRefused;
  }
}

std::optional<std::string_view> drive_argument(std::span<const std::string_view> arguments) {
  // The second test keeps a drive after --help from counting, as that whole list is refused.
  if (!arguments.empty() && is_drive(arguments.back()) &&
      program_request(arguments) != ProgramRequest::kRefused)
    return arguments.back();
  return std::nullopt;
}

std::vector<std::string> arguments_without_drive(std::span<const std::string_view> arguments) {
  // Refused arguments keep their last one, because drive_argument gives nothing for them.
  if (drive_argument(arguments))
    arguments = arguments.first(arguments.size() - 1);
  return std::vector<std::string>(arguments.begin(), arguments.end());
}

// The argument refused is the first one that the arguments before it cannot take.
std::string refusal_text(std::span<const std::string_view> arguments) {
  if (program_request(arguments) == ProgramRequest::kJsonWithoutBatch)
    return "ombrelix: --json works only with --batch (ombrelix --batch --json)\n" +
           std::string(kHint);
  std::size_t taken = 0;
  // Lengthens the accepted list one argument at a time and leaves the last untested, so taken
  // stays a valid index; the caller must pass at least one argument. For --batch --help the list
  // --batch passes, taken becomes 1 and --help is the one refused.
  while (taken + 1 < arguments.size() &&
         program_request(arguments.first(taken + 1)) != ProgramRequest::kRefused)
    ++taken;
  const std::string_view refused = arguments[taken];
  const std::string quoted = "'" + platform::with_controls_in_caret_form(refused) + "'";
  // Asked about alone, --help is accepted, so after --batch it is one too many; --jsn in its place
  // would be unknown.
  const bool known = program_request(arguments.subspan(taken, 1)) != ProgramRequest::kRefused;
  const std::string line = taken > 0 && known ? "ombrelix: one argument too many: " + quoted
                                              : "ombrelix: unknown argument " + quoted;
  return line + "\n" + std::string(kHint);
}

std::string_view usage_text() {
  return kUsage;
}

std::string_view version_text() {
  return kVersion;
}

}  // namespace ombrelix::run
