#include "platform/terminal/terminal_device.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/model_drawing.h"
#include "support/pty_pair.h"
#include "support/vterm_screen.h"

namespace ombrelix::platform::terminal {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A device on a pseudo-terminal whose other side feeds an emulator.
class TerminalDeviceTest : public ::testing::Test {
 protected:
  std::unique_ptr<TerminalDevice> start() {
    return std::make_unique<TerminalDevice>(pty_.terminal_fd(), pty_.terminal_fd(),
                                            GlyphSet::kUtf8);
  }
  void read_screen() { shown_.feed(pty_.read_available()); }
  void resize(int rows, int columns) {
    pty_.resize(rows, columns);
    shown_.resize(rows, columns);
    std::raise(SIGWINCH);
  }
  // Typed bytes the device has not read yet.
  int unread_input() const {
    int count = 0;
    ::ioctl(pty_.terminal_fd(), FIONREAD, &count);
    return count;
  }
  termios settings() const {
    termios now{};
    ::tcgetattr(pty_.terminal_fd(), &now);
    return now;
  }

  PtyPair pty_;
  VtermScreen shown_;
};

TEST_F(TerminalDeviceTest, TakesTheKeyboardRawAndGivesItBackAsItWas) {
  const termios before = settings();
  {
    auto device = start();
    const termios raw = settings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    // Only Ctrl-C and a break interrupt, as on DOS; Ctrl-\ and Ctrl-Z are keys.
    EXPECT_EQ(raw.c_lflag & (ISIG | NOFLSH), ISIG | NOFLSH);
    EXPECT_EQ(raw.c_iflag & (BRKINT | IGNBRK), tcflag_t{BRKINT});
    EXPECT_EQ(raw.c_cc[VINTR], 3);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
  }
  const termios after = settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VINTR], before.c_cc[VINTR]);
  const std::string bytes = pty_.read_available();
  EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos) << "never the alternate screen";
  EXPECT_NE(bytes.find("\x1b[?7l"), std::string::npos);
  EXPECT_NE(bytes.rfind("\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H"), std::string::npos);
}

TEST_F(TerminalDeviceTest, AnUrgentPresentShowsTheModelAtOnce) {
  auto device = start();
  ScreenModel model;
  put(model, 1, 1, "\xDB\xC4 Ombrelix \xB3", 14, 1);
  put(model, 25, 71, "bottom end", 12, 0);
  device->present(model, true);
  read_screen();
  EXPECT_EQ(differences(model, shown_), "");
}

TEST_F(TerminalDeviceTest, AResizeToTooSmallHoldsTheRunWithANoticeAndBackRepaintsEverything) {
  auto device = start();
  ScreenModel model;
  put(model, 25, 1, "last row", 15, 4);
  put(model, 3, 75, "edge!", 10, 0);
  device->present(model, true);
  read_screen();

  resize(20, 60);
  std::atomic<bool> presented = false;
  std::thread drawing([&] {
    device->present(model, true);
    presented = true;
  });
  // Too narrow for the notice on one line: it breaks after the semicolon.
  EXPECT_TRUE(eventually(
      [&] {
        return shown_.row_text(10).find("Ombrelix needs a terminal of at least 80 x 25;") !=
                   std::string::npos &&
               shown_.row_text(11).find("this one is 60 x 20") != std::string::npos;
      },
      [&] { read_screen(); }))
      << shown_.text();
  EXPECT_FALSE(presented) << "the run does not go on unseen";

  resize(25, 80);
  drawing.join();
  device->present(model, true);
  EXPECT_TRUE(
      eventually([&] { return differences(model, shown_).empty(); }, [&] { read_screen(); }))
      << differences(model, shown_);
}

// Keys typed while the screen cannot be seen would answer what the user never saw: they are
// dropped, and the time does not count for a pause.
TEST_F(TerminalDeviceTest, WhileTooSmallKeysAreDroppedAndAPauseDoesNotRunOut) {
  auto device = start();
  ScreenModel model;
  device->present(model, true);
  resize(24, 80);
  std::atomic<bool> paused = false;
  std::thread pausing([&] {
    device->pause(1);
    paused = true;
  });
  ASSERT_TRUE(
      eventually([&] { return shown_.text().find("this one is 80 x 24") != std::string::npos; },
                 [&] { read_screen(); }))
      << shown_.text();
  pty_.type("qOQ");
  EXPECT_TRUE(eventually([&] { return unread_input() == 0; }));
  const auto held_since = Clock::now();
  EXPECT_TRUE(eventually([&] { return Clock::now() - held_since > milliseconds(1200); },
                         [] { std::this_thread::sleep_for(milliseconds(20)); }));
  EXPECT_FALSE(paused) << "held time does not count";

  resize(25, 80);
  pausing.join();
  EXPECT_FALSE(device->take_key());
}

TEST_F(TerminalDeviceTest, DrawingFasterThanFramesAreDueSendsFewFramesAndTheLastOneForSure) {
  auto device = start();
  ScreenModel model;
  const auto begin = Clock::now();
  for (int step = 0; step < 2000; ++step) {
    put(model, 1 + step % 25, 1 + step % 73, std::to_string(step), step % 16, step % 8);
    device->present(model, false);
  }
  const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - begin);
  device->present(model, true);
  std::string bytes;
  ASSERT_TRUE(eventually([&] { return differences(model, shown_).empty(); },
                         [&] {
                           const std::string more = pty_.read_available();
                           bytes += more;
                           shown_.feed(more);
                           device->idle();
                         }));
  std::size_t frames = 0;
  for (std::size_t at = bytes.find("\x1b[?25l"); at != std::string::npos;
       at = bytes.find("\x1b[?25l", at + 1)) {
    ++frames;
  }
  EXPECT_LE(frames, static_cast<std::size_t>(elapsed / TerminalDevice::kFrameInterval) + 2);
}

TEST_F(TerminalDeviceTest, ATerminalThatReadsNothingNeverHoldsTheProgramBack) {
  auto device = start();
  ScreenModel model;
  // Full-screen changes with a colour change in every cell, far more than the
  // pseudo-terminal buffers, while nobody reads; now and then a wait wants them shown.
  for (int step = 0; step < 300; ++step) {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; column += 2) {
        put(model, row, column, "\xB1", (row + column + step) % 16, (row + step) % 8);
      }
    }
    device->present(model, step % 50 == 0);
  }
  // Once the terminal reads again the latest frame arrives.
  ASSERT_TRUE(eventually([&] { return differences(model, shown_).empty(); },
                         [&] {
                           read_screen();
                           device->idle();
                         }));
}

// A terminal window closed, or a connection dropped, under a run whose shell kept the hang-up
// signal to itself: the terminal then polls readable at once for ever and reads nothing. The
// next wait ends the program's use of it, whether the screen fitted or was being held as too
// small, instead of spinning on it (an alarm ends the child when it does).
class HungUpTerminalTest : public TerminalDeviceTest, public ::testing::WithParamInterface<int> {};

TEST_P(HungUpTerminalTest, TheNextWaitSaysTheTerminalHasGoneAway) {
  pty_.resize(GetParam(), 80);
  auto device = start();
  pty_.hang_up();
  EXPECT_EXIT(
      {
        ::alarm(10);
        try {
          ScreenModel model;
          device->present(model, true);
          device->wait_for_key();
        } catch (const std::runtime_error& gone) {
          std::_Exit(std::string(gone.what()) == "the terminal has gone away" ? 0 : 2);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, HungUpTerminalTest, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 25 ? std::string("Seen")
                                                   : std::string("HeldAsTooSmall");
                         });

}  // namespace
}  // namespace ombrelix::platform::terminal
