// ombrelix-demo-install: installs the demo application on a demo drive, so that the next
// start of the monitor finds changes in every watched thing.
//
//   ombrelix-demo-install [--windows95 | --windows98 | --other] [--no-hives] [--large] FOLDER
//
// --large, on a drive built with --large, changes 9,600 values, adds 1,000 keys and changes
// or adds 300 files.
//
// Give the same options the drive was built with.

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "demo_drive/demo_arguments.h"
#include "demo_drive/demo_install.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrelix-demo-install [--windows95 | --windows98 | --other] [--no-hives] [--large]\n"
    "                             FOLDER\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ombrelix::tools::demo_drive;
  const std::optional<DemoArguments> arguments = parse_demo_arguments(argc, argv, false);
  if (!arguments) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const std::vector<std::string> changes =
        install_demo_application(arguments->folder, arguments->options);
    std::cout << "Installed the demo application on " << arguments->folder << ":\n";
    for (const std::string& change : changes)
      std::cout << "  " << change << "\n";
  } catch (const std::exception& error) {
    std::cerr << "ombrelix-demo-install: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
