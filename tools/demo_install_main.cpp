// ombrelix-demo-install: installs the demo application on a demo drive, so that the next
// start of the monitor finds changes in every watched thing.
//
//   ombrelix-demo-install [--windows95 | --windows98 | --other] [--no-hives] FOLDER
//
// Give the same options the drive was built with.

#include <exception>
#include <iostream>
#include <string_view>

#include "demo_drive/demo_install.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrelix-demo-install [--windows95 | --windows98 | --other] [--no-hives] FOLDER\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ombrelix::tools::demo_drive;
  DemoDriveOptions options = windows98();
  bool no_hives = false;
  const char* folder = nullptr;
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
  try {
    install_demo_application(folder, options);
  } catch (const std::exception& error) {
    std::cerr << "ombrelix-demo-install: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
