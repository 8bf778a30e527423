// The monitor program: answers --help and --version, checks that it has a terminal (not for
// --batch) and a drive C:, takes the terminal over, runs one whole run and gives the terminal
// back, whatever way the run ends.
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/end_screens.h"
#include "platform/ascii.h"
#include "platform/batch_device.h"
#include "platform/command/interpreter.h"
#include "platform/descriptor_output.h"
#include "platform/disk_image/image_front_end.h"
#include "platform/drive.h"
#include "platform/error.h"
#include "platform/services.h"
#include "platform/terminal/terminal_device.h"
#include "platform/termination.h"
#include "run/baseline_retake.h"
#include "run/batch_run.h"
#include "run/drive_claim.h"
#include "run/program_arguments.h"
#include "run/run_sequence.h"

namespace {

namespace platform = ombrelix::platform;
namespace terminal = ombrelix::platform::terminal;

using ombrelix::run::kTrouble;

void restore_at_exit() {
  terminal::restore_terminal_now();
}

[[noreturn]] void restore_and_terminate() {
  terminal::restore_terminal_now();
  std::abort();
}

// The end of every run: files closed, the final screen left in place, the terminal given back.
// An error closing a file is shown like any uncaught one and, unless the run already failed,
// becomes what the run reports.
void end_of_program(platform::Services& services, terminal::TerminalDevice& device,
                    std::optional<std::string>& report) {
  try {
    services.close_all();
  } catch (const platform::Error& error) {
    ombrelix::console::show_uncaught_error(services, error.number());
    if (!report)
      report = platform::error_report(error);
  }
  // The cursor is given back on row 25, so the last command message there goes first.
  services.screen().restore_last_row();
  device.present(services.screen(), true);
  device.finish();
}

// An abort is no success: once the terminal is back, one line says what failed, where.
int run(platform::Drive& drive) {
  terminal::TerminalDevice device(terminal::glyph_set_of_locale());
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  std::optional<std::string> report;
  try {
    const ombrelix::run::RunOutcome outcome = ombrelix::run::run_program(services);
    if (outcome.end == ombrelix::run::RunOutcome::End::kAborted)
      report = outcome.report;
  } catch (const platform::Error& error) {
    // Raised inside the error trap, where nothing catches it again.
    ombrelix::console::show_uncaught_error(services, error.number());
    report = platform::error_report(error);
  } catch (const std::exception& failure) {
    report = failure.what();
  } catch (...) {
    report = "the run ended on an unexpected failure";
  }
  end_of_program(services, device, report);
  if (report) {
    std::cerr << "ombrelix: " << *report << '\n';
    return kTrouble;
  }
  return 0;
}

// The run for scripts: no terminal is taken over, so nothing needs giving back.
int run_batch(platform::Drive& drive, ombrelix::run::BatchReport form) {
  std::ios::sync_with_stdio(false);
  platform::let_broken_pipes_fail_writes();
  platform::BatchDevice device;
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  try {
    return ombrelix::run::run_batch(services, platform::standard_output(), std::cerr, form);
  } catch (const std::exception& failure) {
    std::cerr << "ombrelix: " << failure.what() << '\n';
  }
  return kTrouble;
}

// No screen, no terminal: the baselines are taken and the program ends.
int retake_baselines(platform::Drive& drive) {
  platform::BatchDevice device;
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  try {
    return ombrelix::run::retake_baselines(services, std::cerr);
  } catch (const std::exception& failure) {
    std::cerr << "ombrelix: " << failure.what() << '\n';
  }
  return kTrouble;
}

// --help and --version answer and end; any other argument but --batch is refused before
// anything is drawn or a drive is looked at, in two lines that leave the usage to --help.
std::optional<int> answer_arguments(ombrelix::run::ProgramRequest request,
                                    const std::vector<std::string_view>& arguments) {
  switch (request) {
    case ombrelix::run::ProgramRequest::kRun:
    case ombrelix::run::ProgramRequest::kBatch:
    case ombrelix::run::ProgramRequest::kRetakeBaselines:
    case ombrelix::run::ProgramRequest::kBatchJson:
      return std::nullopt;
    case ombrelix::run::ProgramRequest::kHelp:
      std::cout << ombrelix::run::usage_text() << std::flush;
      return 0;
    case ombrelix::run::ProgramRequest::kVersion:
      std::cout << ombrelix::run::version_text() << std::flush;
      return 0;
    case ombrelix::run::ProgramRequest::kJsonWithoutBatch:
    case ombrelix::run::ProgramRequest::kRefused:
      break;
  }
  std::cerr << ombrelix::run::refusal_text(arguments);
  return kTrouble;
}

// The screen is drawn by moving the cursor from cell to cell; a terminal that cannot would
// show a scroll of sequences instead.
bool refuse_terminal_without_cursor_moves() {
  const char* term = std::getenv("TERM");
  if (terminal::moves_cursor(term))
    return false;
  std::string named = "TERM=" + platform::with_controls_in_caret_form(term == nullptr ? "" : term);
  if (term == nullptr)
    named = "TERM unset";
  else if (*term == '\0')
    named = "TERM empty";
  std::cerr << "ombrelix: the screen needs a terminal that can move the cursor, not " << named
            << "; ombrelix --batch works anywhere\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ombrelix::run::ProgramRequest request = ombrelix::run::program_request(arguments);
  if (const std::optional<int> answered = answer_arguments(request, arguments))
    return *answered;
  const bool retake = request == ombrelix::run::ProgramRequest::kRetakeBaselines;
  const bool batch = request == ombrelix::run::ProgramRequest::kBatch ||
                     request == ombrelix::run::ProgramRequest::kBatchJson || retake;
  if (const std::optional<std::string_view> drive_c = ombrelix::run::drive_argument(arguments))
    ::setenv(platform::Drive::kEnvironmentVariable, std::string(*drive_c).c_str(), 1);
  // On a disk image the same run happens inside a user-mode kernel that mounts it.
  if (const std::optional<int> status = platform::disk_image::run_again_on_disk_image(
          ombrelix::run::arguments_without_drive(arguments), "ombrelix", std::cerr))
    return *status;
  if (!batch && !terminal::standard_streams_are_terminals()) {
    std::cerr << "ombrelix: standard input and standard output must be a terminal (ombrelix "
                 "--batch runs without one)\n";
    return kTrouble;
  }
  if (!batch && refuse_terminal_without_cursor_moves())
    return kTrouble;
  platform::Drive drive = platform::Drive::from_environment();
  if (!drive.has_windows_folder()) {
    std::cerr << "ombrelix: no WINDOWS folder on drive C: ("
              << platform::with_controls_in_caret_form(drive.root().string()) << "); set "
              << platform::Drive::kEnvironmentVariable
              << " to the folder that stands for drive C:\n";
    return kTrouble;
  }
  const auto lock = ombrelix::run::claim_drive(drive, std::cerr);
  if (!lock)
    return kTrouble;
  // Also without a terminal, a signal that ends the run removes a command's temporary file.
  platform::install_ending_signal_handlers();
  if (retake)
    return retake_baselines(drive);
  if (batch)
    return run_batch(drive, request == ombrelix::run::ProgramRequest::kBatchJson
                                ? ombrelix::run::BatchReport::kChangeList
                                : ombrelix::run::BatchReport::kText);
  std::setlocale(LC_ALL, "");
  std::atexit(restore_at_exit);
  std::set_terminate(restore_and_terminate);
  return run(drive);
}
