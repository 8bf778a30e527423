/*
 * Checks which source the ver command takes its Windows version from. Most tests put a made-up
 * COMMAND.COM or a SYSTEM.DAT hive on the fixture's drive, run ver and compare the lines on the
 * screen. The text in COMMAND.COM comes first, then the registry values, and last the
 * interpreter's own name. The last test calls the search in COMMAND.COM directly, with no drive.
 */
#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "platform/command/drive_fixture.h"
#include "platform/command/version_text.h"

namespace ombrelix::platform::command {
namespace {

using VerTest = DriveTest;

// The values are passed as views with a length and copied into strings, so a NUL inside one
// reaches the hive instead of ending it.
void write_system_hive(const std::filesystem::path& file, std::string_view version,
                       std::string_view number) {
  tools::creg::HiveKey root;
  tools::creg::HiveKey& current = root.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  current.set_string("Version", std::string(version));
  current.set_string("VersionNumber", std::string(number));
  tools::creg::write_hive(file, root);
}

// COMMAND.COM holds its version among binary code and other messages.
std::string command_com_with(std::string_view message) {
  std::string bytes = "MZ\x90\x00\x03[Version of nothing]";
  bytes += std::string(300, '\xCC');
  bytes += "Bad command or file name\r\n$\r\n" + std::string(message) + "\r\n$";
  bytes += std::string(300, '\0');
  return bytes;
}

TEST_F(VerTest, TakesTheTextCarriedByCommandCom) {
  // The two sources disagree on purpose: COMMAND.COM says Windows 95 and the hive Windows 98, so
  // the line shown tells which one was used.
  file("COMMAND.COM", command_com_with("Windows 95. [Version 4.00.950]"));
  write_system_hive(temp_ / "WINDOWS" / "SYSTEM.DAT", "Windows 98", "4.10.2222");
  run("ver");
  EXPECT_EQ(screen_, (std::vector<std::string>{"", "Windows 95. [Version 4.00.950]", ""}));
}

TEST_F(VerTest, ElseBuildsItFromTheRegistry) {
  struct Case {
    const char* version;
    const char* number;
    const char* text;
  };
  for (const Case& expected : {Case{"Windows 98", "4.10.2222", "Windows 98 [Version 4.10.2222]"},
                               Case{"Windows 95", "4.00.950", "Windows 95. [Version 4.00.950]"}}) {
    // Each round replaces the hive of the round before. The Windows 95 case expects a dot after
    // the name, which the registry value "Windows 95" does not have.
    write_system_hive(temp_ / "WINDOWS" / "SYSTEM.DAT", expected.version, expected.number);
    screen_.clear();
    run("ver");
    EXPECT_EQ(screen_, (std::vector<std::string>{"", expected.text, ""}));
  }
}

TEST_F(VerTest, RegistryValuesThatMakeNoVersionAreNotUsed) {
  write_system_hive(temp_ / "WINDOWS" / "SYSTEM.DAT", "Windows 98", "");
  run("ver");
  EXPECT_EQ(screen_.at(1), "Ombrelix command interpreter [Version 2.0]");
  // The length 10 counts the nine characters of 4.10.1998 and the NUL after them. The NUL must not
  // show up before the closing bracket.
  write_system_hive(temp_ / "WINDOWS" / "SYSTEM.DAT", "Windows 98", std::string("4.10.1998\0", 10));
  screen_.clear();
  run("ver");
  EXPECT_EQ(screen_.at(1), "Windows 98 [Version 4.10.1998]");
}

TEST_F(VerTest, ElseNamesNoWindowsVersion) {
  file("COMMAND.COM", command_com_with("MS-DOS Version 6.22"));
  file("WINDOWS/SYSTEM.DAT", "CREG but cut short");
  run("ver");
  ASSERT_EQ(screen_.size(), 3u);
  EXPECT_EQ(screen_[1], "Ombrelix command interpreter [Version 2.0]");
  EXPECT_FALSE(screen_[1].starts_with("Windows 95") || screen_[1].starts_with("Windows 98"));
}

TEST(VersionInCommandComTest, FromWindowsToTheClosingBracket) {
  EXPECT_EQ(version_in_command_com(command_com_with("Windows 98 [Version 4.10.1998]")),
            "Windows 98 [Version 4.10.1998]");
  EXPECT_EQ(version_in_command_com(command_com_with("Windows Millennium [Version 4.90.3000]")),
            "Windows Millennium [Version 4.90.3000]");
  // A control character between the name and the bracket breaks the text, and so does a missing
  // closing bracket in the next case.
  EXPECT_EQ(version_in_command_com("Windows\x01 [Version 4.00.950]"), std::nullopt);
  EXPECT_EQ(version_in_command_com("Windows 95. [Version 4.00.950"), std::nullopt);
  // A message with room for a number filled in later is no version text.
  EXPECT_EQ(version_in_command_com("Windows 95. [Version %1]"), std::nullopt);
  EXPECT_EQ(version_in_command_com(""), std::nullopt);
}

}  // namespace
}  // namespace ombrelix::platform::command
