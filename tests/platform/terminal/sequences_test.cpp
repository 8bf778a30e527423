#include "platform/terminal/sequences.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "platform/command/interpreter.h"
#include "platform/drive.h"
#include "platform/services.h"
#include "platform/terminal/terminal_device.h"
#include "run/run_sequence.h"
#include "support/crlf_files.h"
#include "support/pty_pair.h"
#include "support/temporary_drive.h"

namespace ombrelix::platform::terminal {
namespace {

constexpr char kEsc = '\x1b';

// What sequences.h allows: its fixed sequences, the cursor on every cell of the screen and
// every colour the screen can show, plain or reversed.
std::set<std::string> allowed_sequences() {
  std::set<std::string> allowed{std::string(kResetAttributes), std::string(kCursorHome),
                                std::string(kClearScreen),     std::string(kClearToEndOfLine),
                                std::string(kHideCursor),      std::string(kShowCursor),
                                std::string(kAutowrapOff),     std::string(kAutowrapOn)};
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      allowed.insert(cursor_position(row, column));
  }
  for (const int foreground_base : {30, 90}) {
    for (int foreground = foreground_base; foreground < foreground_base + 8; ++foreground) {
      for (int background = 40; background < 48; ++background) {
        for (const bool blink : {false, true}) {
          for (const bool reverse : {false, true})
            allowed.insert(select_graphic_rendition(foreground, background, blink, reverse));
        }
      }
    }
  }
  return allowed;
}

// The control sequence that starts at `at` (an ESC): a CSI up to its final byte, else the ESC
// and the byte after it.
std::string sequence_at(std::string_view bytes, std::size_t at) {
  std::size_t end = at + 1;
  if (end < bytes.size() && bytes[end] == '[') {
    ++end;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E))
      ++end;
  }
  return std::string(bytes.substr(at, end + 1 - at));
}

// Each sequence outside the allowed set, and each control character that stands outside a
// sequence: C0 controls but BEL, DEL, and the C1 controls in their UTF-8 form.
std::vector<std::string> faults_in(std::string_view bytes) {
  static const std::set<std::string> allowed = allowed_sequences();
  std::vector<std::string> faults;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == kEsc) {
      const std::string sequence = sequence_at(bytes, at);
      if (!allowed.contains(sequence))
        faults.push_back("sequence ESC" + sequence.substr(1));
      at += sequence.size() - 1;
    } else if ((byte < 0x20 && bytes.substr(at, 1) != kRingBell) || byte == 0x7F) {
      faults.push_back("control " + std::to_string(byte));
    } else if (byte == 0xC2 && at + 1 < bytes.size() &&
               static_cast<unsigned char>(bytes[at + 1]) < 0xA0) {
      faults.push_back("C1 control " + std::to_string(static_cast<unsigned char>(bytes[at + 1])));
    }
  }
  return faults;
}

// One start of the program on the terminal device through a pseudo-terminal, whose other side
// types a blank every few milliseconds (ending every pause and key pause) and reads everything
// the program sends.
std::string run_on_a_terminal(const std::filesystem::path& root) {
  PtyPair pty;
  std::atomic<bool> ended{false};
  std::string sent;
  std::thread user([&] {
    while (!ended) {
      try {
        pty.type(" ");
      } catch (const std::runtime_error&) {
        // The program is busy and its input full: the blank can wait.
      }
      sent += pty.read_available();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sent += pty.read_available();
  });
  {
    TerminalDevice device(pty.terminal_fd(), pty.terminal_fd(), GlyphSet::kUtf8);
    Drive drive_c(root);
    command::Interpreter interpreter(drive_c);
    Services services(device, drive_c, interpreter);
    run::run_program(services);
    services.close_all();
    device.present(services.screen(), true);
    device.finish();
  }
  ended = true;
  user.join();
  return sent;
}

TEST(SequencesTest, GivingBackIsMadeOfTheNamedSequences) {
  EXPECT_EQ(kGiveBack, std::string(kResetAttributes) + std::string(kAutowrapOn) +
                           std::string(kShowCursor) + cursor_position(25, 1) +
                           std::string(kClearToEndOfLine));
}

TEST(SequencesTest, TheCheckNamesEveryOtherSequenceAndEveryStrayControl) {
  const struct {
    std::string bytes;
    std::vector<std::string> faults;
  } cases[] = {
      {"A" + std::string(kResetAttributes) + "\xE2\x86\x90" + cursor_position(25, 80) + "\a", {}},
      {"\x1b[?1049h", {"sequence ESC[?1049h"}},
      {cursor_position(26, 1), {"sequence ESC[26;1H"}},
      {"\x1b]0;title", {"sequence ESC]"}},
      {"line\r\n", {"control 13", "control 10"}},
      {"\x7f\xC2\x9B", {"control 127", "C1 control 155"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(faults_in(c.bytes), c.faults) << ::testing::PrintToString(c.bytes);
  }
}

TEST(SequencesTest, AWholeRunSendsOnlyTextAndTheNamedSequences) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  tools::demo_drive::make_demo_drive(drive.root(), tools::demo_drive::windows98());
  const std::string setup = run_on_a_terminal(drive.root());
  ASSERT_TRUE(drive.store_has("win_ini.dir"));

  // A setting that tries to act on the terminal; the report shows it.
  const std::filesystem::path win_ini = Drive(drive.root()).resolve("c:\\windows\\win.ini");
  testing::write_bytes(
      win_ini, testing::read_bytes(win_ini) + "Title=\x1b]0;taken\x07\x1b[2J\x1b[?1049h\r\n");
  const std::string report = run_on_a_terminal(drive.root());

  EXPECT_EQ(faults_in(setup), std::vector<std::string>{});
  EXPECT_EQ(faults_in(report), std::vector<std::string>{});
  // The setting reached the screen with its escapes shown as the glyph of 27.
  EXPECT_NE(report.find("Title=\xE2\x86\x90]0;taken"), std::string::npos);
}

}  // namespace
}  // namespace ombrelix::platform::terminal
