#pragma once

#include <optional>
#include <string>

#include "demo_drive/demo_drive.h"

namespace ombrelix::tools::demo_drive {

// What the demo programs are told on their command line: a preset (--windows95, --windows98,
// --other), --no-hives, --large, --no-command-com where the program allows it, and one folder.
struct DemoArguments {
  DemoDriveOptions options = windows98();
  std::string folder;
};

// nullopt when an argument is unknown or the folder is missing or given twice.
std::optional<DemoArguments> parse_demo_arguments(int argc, char** argv, bool allow_no_command_com);

}  // namespace ombrelix::tools::demo_drive
