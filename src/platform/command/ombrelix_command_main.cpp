// The interpreter as a program of its own: ombrelix-command /C <command line>, run on the
// drive named by OMBRELIX_DRIVE_C (or the current folder). Screen output goes to standard
// output with DOS line ends, so that redirecting it on the host gives the same bytes as
// redirecting inside the command line.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/command/command_line.h"
#include "platform/command/interpreter.h"
#include "platform/drive.h"

namespace {

using ombrelix::platform::Drive;

// The longest command line run command passes on; COMMAND.COM has no room for more.
constexpr std::size_t kLongestCommandLine = 124;
constexpr int kCannotStart = 2;
constexpr int kLineTooLong = 1;

// The words after /C, joined again with single blanks: like COMMAND.COM, the rest of the line
// is the command line, so `/C "dir c:\windows"` and `/C dir c:\windows` run the same.
std::string command_line_from(int argc, char** argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) {
    if (!line.empty())
      line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || ombrelix::platform::command::upper_case(argv[1]) != "/C") {
    std::cerr << "usage: ombrelix-command /C <command line>\n";
    return kCannotStart;
  }
  const Drive drive = Drive::from_environment();
  if (!drive.has_windows_folder()) {
    std::cerr << "ombrelix-command: no WINDOWS folder in drive C: (" << drive.root().string()
              << "); set " << Drive::kEnvironmentVariable << " to the folder that holds it\n";
    return kCannotStart;
  }
  const std::string line = command_line_from(argc, argv, 2);
  if (line.size() > kLongestCommandLine) {
    std::cerr << "ombrelix-command: the command line is longer than " << kLongestCommandLine
              << " characters\n";
    return kLineTooLong;
  }
  ombrelix::platform::command::Interpreter interpreter(drive);
  interpreter.run(line, [](std::string_view text) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout << "\r\n";
  });
  std::cout.flush();
  return 0;
}
