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
#include <string_view>
#include <vector>

#include "demo_drive/demo_arguments.h"
#include "demo_drive/demo_install.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrelix-demo-install [--windows95 | --windows98 | --other] [--no-hives] [--large]\n"
    "                             FOLDER\n";

// Each line fits the 80-column terminal the monitor needs, with the cursor's column to spare:
// a longer one breaks at the last blank that fits (else after a backslash), and goes on
// indented below.
constexpr std::size_t kWidth = 79;
constexpr std::string_view kGoingOn = "    ";

void print_within_width(const std::string& line) {
  std::string_view rest = line;
  std::string_view indent;
  while (indent.size() + rest.size() > kWidth) {
    const std::size_t room = kWidth - indent.size();
    const std::string_view fitting = rest.substr(0, room);
    std::size_t cut = fitting.find_last_of(' ');
    if (cut == std::string_view::npos || cut == 0)
      cut = fitting.find_last_of('\\');
    cut = (cut == std::string_view::npos || cut == 0) ? room : cut + 1;
    std::string_view head = rest.substr(0, cut);
    if (head.ends_with(' '))
      head.remove_suffix(1);
    std::cout << indent << head << "\n";
    rest.remove_prefix(cut);
    indent = kGoingOn;
  }
  std::cout << indent << rest << "\n";
}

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
    print_within_width("Installed the demo application on " + arguments->folder + ":");
    for (const std::string& change : changes)
      print_within_width("  " + change);
  } catch (const std::exception& error) {
    std::cerr << "ombrelix-demo-install: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
