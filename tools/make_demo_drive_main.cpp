// ombrelix-make-demo-drive: builds a sample drive C: of a Windows 9x installation.
//
//   ombrelix-make-demo-drive [--windows95 | --windows98 | --other] [--no-hives]
//                            [--large] [--no-command-com] FOLDER
//
// Windows 98 Second Edition by default; --other gives a drive that is no Windows 9x system;
// --large the size of a well-used machine, for the benchmark.

#include <exception>
#include <iostream>
#include <optional>

#include "demo_drive/demo_arguments.h"
#include "demo_drive/demo_drive.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrelix-make-demo-drive [--windows95 | --windows98 | --other] [--no-hives]\n"
    "                                [--large] [--no-command-com] FOLDER\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ombrelix::tools::demo_drive;
  const std::optional<DemoArguments> arguments = parse_demo_arguments(argc, argv, true);
  if (!arguments) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    make_demo_drive(arguments->folder, arguments->options);
  } catch (const std::exception& error) {
    std::cerr << "ombrelix-make-demo-drive: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
