// What a whole run sends to a real terminal does not grow with the size of what it scans: the
// progress bar changes the screen model once per line, and the terminal gets paced frames.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "demo_drive/demo_drive.h"
#include "platform/command/interpreter.h"
#include "platform/services.h"
#include "platform/terminal/terminal_device.h"
#include "run/run_sequence.h"
#include "support/pty_pair.h"
#include "support/temporary_drive.h"
#include "support/test_device.h"

namespace ombrelix::testing {
namespace {

using Clock = std::chrono::steady_clock;
using platform::terminal::TerminalDevice;

// The terminal device with its waits taken out, so a run takes only the time of its work.
class WithoutWaits : public platform::Device {
 public:
  explicit WithoutWaits(platform::Device& inner) : inner_(inner) {}
  void present(const platform::ScreenModel& screen, bool urgent) override {
    inner_.present(screen, urgent);
  }
  std::optional<platform::Key> take_key() override { return platform::Key::character_key(' '); }
  void idle() override {}
  void wait_for_key() override {}
  void pause(int) override {}
  platform::LocalTime now() override { return inner_.now(); }
  void bell() override {}

 private:
  platform::Device& inner_;
};

struct TerminalRun {
  std::size_t bytes = 0;
  std::chrono::milliseconds elapsed{0};
};

// A run whose win.ini has `lines` lines, all of them in its baseline: no finding, no report
// page, one progress tick per line.
TerminalRun run_on_terminal(std::size_t lines) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  tools::demo_drive::make_demo_drive(drive.root(), tools::demo_drive::not_windows9x());
  std::string win_ini;
  for (std::size_t n = 0; n < lines; ++n)
    win_ini += "key" + std::to_string(n) + "=value\r\n";
  write_bytes(drive.root() / "WINDOWS" / "WIN.INI", win_ini);
  platform::Drive drive_c(drive.root());
  platform::command::Interpreter interpreter(drive_c);
  {
    platform::TestDevice setup;
    setup.answer_waits_with(platform::Key::character_key(' '));
    platform::Services services(setup, drive_c, interpreter);
    run::run_program(services);
    services.close_all();
  }

  platform::terminal::PtyPair pty;
  std::atomic<bool> done{false};
  std::atomic<std::size_t> bytes{0};
  std::thread reader([&] {
    while (!done) {
      bytes += pty.read_available().size();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  TerminalRun run;
  const auto start = Clock::now();
  {
    TerminalDevice terminal(pty.terminal_fd(), pty.terminal_fd(),
                            platform::terminal::GlyphSet::kUtf8);
    WithoutWaits device(terminal);
    platform::Services services(device, drive_c, interpreter);
    run::run_program(services);
    services.close_all();
    terminal.finish();
  }
  run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  done = true;
  reader.join();
  run.bytes = bytes + pty.read_available().size();
  return run;
}

TEST(TerminalOutputTest, BytesSentDoNotGrowWithTheLinesScanned) {
  const TerminalRun small = run_on_terminal(20);
  const TerminalRun large = run_on_terminal(100'000);
  // A frame holds what changed since the one before: in a scan, the two progress columns and
  // the notices. The large run may send one such frame per frame interval it lasted, however
  // slow the machine; a screen drawn per line would send megabytes.
  constexpr std::size_t kMostBytesPerFrame = 2048;
  const auto frames = static_cast<std::size_t>(large.elapsed / TerminalDevice::kFrameInterval) + 1;
  EXPECT_LE(large.bytes, small.bytes + frames * kMostBytesPerFrame)
      << "small run " << small.bytes << " bytes, large run " << large.bytes << " bytes in "
      << large.elapsed.count() << " ms";
}

}  // namespace
}  // namespace ombrelix::testing
