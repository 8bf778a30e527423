#include "platform/command/dos_messages.h"

#include "platform/command/command_line.h"

namespace ombrelix::platform::command {

bool is_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

bool is_switch(std::string_view argument) {
  return !argument.empty() && argument[0] == '/';
}

void split_switches(const Arguments& arguments, Arguments& switches, Arguments& names) {
  for (const std::string& argument : arguments) {
    if (is_switch(argument)) {
      switches.push_back(upper_case(argument));
    } else {
      names.push_back(argument);
    }
  }
}

}  // namespace ombrelix::platform::command
