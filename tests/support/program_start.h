#pragma once

#include <filesystem>

#include "platform/command/interpreter.h"
#include "platform/key.h"
#include "platform/services.h"
#include "run/run_sequence.h"
#include "support/test_device.h"

namespace ombrelix::testing {

// One start of the program on the drive through the real command interpreter, on the test
// device with every wait answered by a blank; gives back the screen it ended on.
inline platform::ScreenModel start_program_on(const std::filesystem::path& root) {
  platform::TestDevice device;
  device.answer_waits_with(platform::Key::character_key(' '));
  platform::Drive drive_c(root);
  platform::command::Interpreter interpreter(drive_c);
  platform::Services services(device, drive_c, interpreter);
  run::run_program(services);
  services.close_all();
  return services.screen();
}

}  // namespace ombrelix::testing
