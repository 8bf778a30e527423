// The interpreter as a program of its own: ombrelix-command /C <command line>, run on the
// drive named by OMBRELIX_DRIVE_C (or the current folder). Screen output goes to standard
// output with DOS line ends, so that redirecting it on the host gives the same bytes as
// redirecting inside the command line.
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/command/command_arguments.h"
#include "platform/command/dos_messages.h"
#include "platform/command/interpreter.h"
#include "platform/disk_image/image_front_end.h"
#include "platform/drive.h"
#include "platform/termination.h"

namespace {

using ombrelix::platform::Drive;
namespace command = ombrelix::platform::command;

// The longest command line run command passes on; COMMAND.COM has no room for more.
constexpr std::size_t kLongestCommandLine = 124;
constexpr int kCannotStart = 2;
constexpr int kLineTooLong = 1;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const command::CommandArguments parsed = command::parse_command_arguments(arguments);
  switch (parsed.request) {
    case command::CommandArguments::Request::kHelp:
      std::cout << command::command_usage_text() << std::flush;
      return 0;
    case command::CommandArguments::Request::kRefused:
      std::cerr << "ombrelix-command: " << parsed.refusal << "\n"
                << "Try 'ombrelix-command --help'.\n";
      return kCannotStart;
    case command::CommandArguments::Request::kRun:
      break;
  }
  // On a disk image the same command runs inside a user-mode kernel that mounts it.
  if (const std::optional<int> status = ombrelix::platform::disk_image::run_again_on_disk_image(
          std::vector<std::string>(argv + 1, argv + argc), "ombrelix-command", std::cerr))
    return *status;
  const Drive drive = Drive::from_environment();
  if (!drive.has_windows_folder()) {
    std::cerr << "ombrelix-command: no WINDOWS folder on drive C: ("
              << ombrelix::platform::with_controls_in_caret_form(drive.root().string()) << "); set "
              << Drive::kEnvironmentVariable << " to the folder that holds it\n";
    return kCannotStart;
  }
  const std::string& line = parsed.command_line;
  if (line.size() > kLongestCommandLine) {
    std::cerr << "ombrelix-command: the command line is longer than " << kLongestCommandLine
              << " characters\n";
    return kLineTooLong;
  }
  const auto to_screen = [](std::string_view text) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout << "\r\n";
  };
  // A signal that ends the command removes the temporary file of its output.
  ombrelix::platform::install_ending_signal_handlers();
  command::Interpreter interpreter(drive);
  try {
    interpreter.run(line, to_screen);
  } catch (const std::bad_alloc&) {
    // The command has undone its own work (no file half written); what is left is to say so.
    to_screen(command::kInsufficientMemory);
    std::cout.flush();
    return kCannotStart;
  } catch (const std::exception& failure) {
    // A fault of the program, not of the command: said as such, never as a DOS message.
    std::cout.flush();
    std::cerr << "ombrelix-command: " << failure.what() << '\n';
    return kCannotStart;
  }
  // Output that never arrived (a full disk behind standard output) is no success.
  if (!std::cout.flush()) {
    std::cerr << "ombrelix-command: the output could not be written to standard output\n";
    return kCannotStart;
  }
  return 0;
}
