// ombrelix-make-demo-drive: builds a sample drive C: of a Windows 9x installation.
//
//   ombrelix-make-demo-drive [--windows95 | --windows98 | --other] [--no-hives]
//                            [--no-command-com] FOLDER
//
// Windows 98 Second Edition by default; --other gives a drive that is no Windows 9x system.

#include <exception>
#include <iostream>
#include <string_view>

#include "demo_drive/demo_drive.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrelix-make-demo-drive [--windows95 | --windows98 | --other] [--no-hives]\n"
    "                                [--no-command-com] FOLDER\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ombrelix::tools::demo_drive;
  DemoDriveOptions options = windows98();
  const char* folder = nullptr;
  bool no_hives = false;
  bool no_command_com = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--windows95") {
      options = windows95();
    } else if (argument == "--windows98") {
      options = windows98();
    } else if (argument == "--other") {
      options = not_windows9x();
    } else if (argument == "--no-hives") {
      no_hives = true;
    } else if (argument == "--no-command-com") {
      no_command_com = true;
    } else if (folder == nullptr && !argument.starts_with("--")) {
      folder = argv[i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (folder == nullptr) {
    std::cerr << kUsage;
    return 2;
  }
  if (no_hives)
    options.hives = false;
  if (no_command_com)
    options.command_com = false;
  try {
    make_demo_drive(folder, options);
  } catch (const std::exception& error) {
    std::cerr << "ombrelix-make-demo-drive: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
