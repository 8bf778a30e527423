#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/terminal/terminal_device.h"
#include "run/error_trap.h"
#include "support/pty_pair.h"
#include "support/recording_runner.h"
#include "support/temporary_drive.h"
#include "support/vterm_screen.h"

namespace ombrelix::testing {
namespace {

using platform::terminal::VtermScreen;

// The characters the terminal shows from (row, column) on, as UTF-8.
std::string shown_text(const VtermScreen& shown, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += platform::utf8_of(shown.cell(row, column + static_cast<int>(i)).character);
  }
  return text;
}

class DisclaimerTerminalTest : public ::testing::Test {
 protected:
  TemporaryDrive drive{DriveLayout::kWindows};
  platform::Drive drive_c{drive.root()};
  RecordingRunner runner{drive};
};

// The disclaimer as a terminal emulator shows it: the program's own terminal device renders
// the screen model on a pseudo-terminal, and libvterm reads the bytes back.
TEST_F(DisclaimerTerminalTest, ShowsTheDisclaimerCellForCell) {
  platform::terminal::PtyPair pty;
  VtermScreen shown;
  pty.type("\x1b");  // Escape, typed before the program starts
  {
    platform::terminal::TerminalDevice device(pty.terminal_fd(), pty.terminal_fd(),
                                              platform::terminal::GlyphSet::kUtf8);
    platform::Services services(device, drive_c, runner);
    run::enter_error_trap(services, platform::kPathNotFound);

    // Wait for the picture to arrive rather than for a fixed time.
    std::string mismatches;
    platform::terminal::eventually(
        [&] {
          mismatches = platform::terminal::differences(services.screen(), shown);
          return mismatches.empty();
        },
        [&] {
          device.present(services.screen(), true);
          shown.feed(pty.read_available());
        });
    EXPECT_EQ(mismatches, "");
  }

  EXPECT_EQ(shown_text(shown, 6, 10, 37), std::string(27, ' ') + "DISCLAIMER");
  EXPECT_EQ(shown.cell(6, 37).foreground, 11);
  EXPECT_EQ(shown_text(shown, 10, 9, 62),
            " LIABLE FOR ANY SPECIAL, INCIDENTAL, CONSEQUENTIAL,INDIRECT OR");
  EXPECT_EQ(shown.cell(10, 10).foreground, 2);
  EXPECT_EQ(shown.cell(10, 10).background, 0);
  EXPECT_EQ(shown_text(shown, 19, 9, 54), " PRESS ANY KEY TO START PROGRAM, PRESS ESCAPE TO QUIT.");
  EXPECT_EQ(shown.cell(19, 11).foreground, 11);
  // The rest of the inner panel is black full blocks.
  EXPECT_EQ(shown.cell(7, 9).character, U'\u2588');
  EXPECT_EQ(shown.cell(7, 9).foreground, 0);
  EXPECT_EQ(shown.cell(7, 9).background, 0);
  EXPECT_TRUE(runner.lines.empty());
  EXPECT_FALSE(std::filesystem::exists(drive.store()));
}

}  // namespace
}  // namespace ombrelix::testing
