#pragma once

#include <gtest/gtest.h>

#include "platform/drive.h"
#include "platform/screen_model.h"
#include "platform/services.h"
#include "support/recording_runner.h"
#include "support/screen_recording_device.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {

// Everything a screen test runs on: a drive C: with a Windows folder the program has never run
// on, a test device that keeps the screens at pauses and keys, a runner standing in for the
// interpreter, and the primitives over them.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() { device.watch(services.screen()); }

  const platform::ScreenModel& screen() const { return services.screen(); }

  TemporaryDrive drive{DriveLayout::kWindows};
  ScreenRecordingDevice device;
  platform::Drive drive_c{drive.root()};
  RecordingRunner runner{drive};
  platform::Services services{device, drive_c, runner};
};

}  // namespace ombrelix::testing
