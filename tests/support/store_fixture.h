#pragma once

#include <string>

#include "platform/drive.h"
#include "platform/screen_model.h"
#include "platform/services.h"
#include "run/run_state.h"
#include "support/recording_runner.h"
#include "support/screen_check.h"
#include "support/screen_recording_device.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {

// 03-15-1999, 09:01:47: the run of the log examples.
inline constexpr platform::LocalTime kRunStart{1999, 3, 15, 9, 1, 47, 0};

// Services and run state over a drive C: with its store folder, whose commands are only
// recorded.
class StoreFixture {
 public:
  explicit StoreFixture(platform::LocalTime start = kRunStart)
      : device(start), drive_c(drive.root()), services(device, drive_c, runner), state(services) {}

  platform::ScreenModel& screen() { return services.screen(); }
  std::string text_at(int row, int column, int length) {
    return screen_text(screen(), row, column, length);
  }
  platform::Attribute colour_at(int row, int column) {
    return screen().cell(row, column).attribute;
  }

  TemporaryDrive drive{DriveLayout::kStore};
  ScreenRecordingDevice device;
  platform::Drive drive_c;
  RecordingRunner runner;
  platform::Services services;
  run::RunState state;
};

}  // namespace ombrelix::testing
