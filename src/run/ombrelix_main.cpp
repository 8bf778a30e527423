// The monitor program: checks that it has a terminal and a drive C:, takes the terminal over,
// runs one whole run and gives the terminal back, whatever way the run ends.
#include <clocale>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "platform/command/interpreter.h"
#include "platform/drive.h"
#include "platform/error.h"
#include "platform/services.h"
#include "platform/terminal/terminal_device.h"
#include "run/run_sequence.h"
#include "run/uncaught_error.h"

namespace {

namespace platform = ombrelix::platform;
namespace terminal = ombrelix::platform::terminal;

constexpr int kCannotStart = 2;
constexpr int kFailed = 1;

void restore_at_exit() {
  terminal::restore_terminal_now();
}

[[noreturn]] void restore_and_terminate() {
  terminal::restore_terminal_now();
  std::abort();
}

// The end of every run: files closed, the final screen left in place, the terminal given back.
void end_of_program(platform::Services& services, terminal::TerminalDevice& device) {
  try {
    services.close_all();
  } catch (const platform::Error& error) {
    ombrelix::run::show_uncaught_error(services, error.number());
  }
  device.present(services.screen(), true);
  device.finish();
}

int run(platform::Drive& drive) {
  terminal::TerminalDevice device(terminal::glyph_set_of_locale());
  platform::command::Interpreter interpreter(drive);
  platform::Services services(device, drive, interpreter);
  try {
    ombrelix::run::run_program(services);
  } catch (const platform::Error& error) {
    ombrelix::run::show_uncaught_error(services, error.number());
  } catch (const std::exception& failure) {
    end_of_program(services, device);
    std::cerr << "ombrelix: " << failure.what() << '\n';
    return kFailed;
  } catch (...) {
    end_of_program(services, device);
    std::cerr << "ombrelix: the run ended on an unexpected failure\n";
    return kFailed;
  }
  end_of_program(services, device);
  return 0;
}

}  // namespace

int main() {
  if (!terminal::standard_streams_are_terminals()) {
    std::cerr << "ombrelix: standard input and standard output must be a terminal\n";
    return kCannotStart;
  }
  platform::Drive drive = platform::Drive::from_environment();
  if (!drive.has_windows_folder()) {
    std::cerr << "ombrelix: no Windows folder on drive C: (" << drive.root().string() << "); set "
              << platform::Drive::kEnvironmentVariable
              << " to the folder that stands for drive C:\n";
    return kCannotStart;
  }
  std::setlocale(LC_ALL, "");
  std::atexit(restore_at_exit);
  std::set_terminate(restore_and_terminate);
  return run(drive);
}
