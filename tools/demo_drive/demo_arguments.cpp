/*
 * Reads the command line into a folder and a set of options, in any order. Switches are noted in
 * flags during the loop and applied afterwards, because a preset replaces the options as a whole;
 * of several presets the last one wins.
 */
#include "demo_drive/demo_arguments.h"

#include <string_view>

namespace ombrelix::tools::demo_drive {

std::optional<DemoArguments> parse_demo_arguments(int argc, char** argv,
                                                  bool allow_no_command_com) {
  DemoArguments parsed;
  bool no_hives = false;
  bool large = false;
  bool no_command_com = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--windows95") {
      parsed.options = windows95();
    } else if (argument == "--windows98") {
      parsed.options = windows98();
    } else if (argument == "--other") {
      parsed.options = not_windows9x();
    } else if (argument == "--large") {
      large = true;
    } else if (argument == "--no-hives") {
      no_hives = true;
    } else if (argument == "--no-command-com" && allow_no_command_com) {
      no_command_com = true;
    } else if (parsed.folder.empty() && !argument.empty() && !argument.starts_with("--")) {
      parsed.folder = argument;
    } else {
      return std::nullopt;
    }
  }
  if (parsed.folder.empty())
    return std::nullopt;
  // The presets come first, so that a switch given before one still holds.
  if (no_hives)
    parsed.options.hives = false;
  parsed.options.large = large;
  if (no_command_com)
    parsed.options.command_com = false;
  return parsed;
}

}  // namespace ombrelix::tools::demo_drive
