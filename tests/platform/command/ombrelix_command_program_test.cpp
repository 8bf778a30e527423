#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"
#include "support/text_width.h"

namespace ombrelix::platform::command {
namespace {

// Runs build/ombrelix-command through the shell with OMBRELIX_DRIVE_C set; keeps what it
// writes to standard output and standard error, and its exit status.
struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;
};

ProgramRun run_program(const TempFolder& temp, const std::string& drive,
                       const std::string& arguments, const std::string& before = "") {
  const std::string line = before + "OMBRELIX_DRIVE_C='" + drive +
                           "' '" OMBRELIX_BINARY_DIR "/ombrelix-command' " + arguments + " >'" +
                           (temp / "out").string() + "' 2>'" + (temp / "err").string() + "'";
  const int status = std::system(line.c_str());
  return {temp.read("out"), temp.read("err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(OmbrelixCommandProgramTest, RunsTheLineAfterSlashCOnTheDrive) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "C" / "WINDOWS");
  const ProgramRun ver = run_program(temp, (temp / "C").string(), "/C ver");
  EXPECT_EQ(ver.status, 0);
  EXPECT_EQ(ver.out, "\r\nOmbrelix command interpreter [Version 2.0]\r\n\r\n");
  const ProgramRun md = run_program(temp, (temp / "C").string(), "/c md 'c:\\windows\\ombrelix'");
  EXPECT_EQ(md.status, 0);
  EXPECT_TRUE(std::filesystem::is_directory(temp / "C" / "WINDOWS" / "ombrelix"));
  const ProgramRun whole =
      run_program(temp, (temp / "C").string(), "/C 'copy \"c:\\a b.txt\" c:\\windows > nul'");
  EXPECT_EQ(whole.out, "File not found - c:\\a b.txt\r\n");
  const ProgramRun bad = run_program(temp, (temp / "C").string(), "/C frobnicate");
  EXPECT_EQ(bad.out, "Bad command or file name\r\n");
}

// A hive whose layout is sound but whose last data block is one free entry of half a
// gigabyte: the file has to be read whole before its keys can be walked.
void write_big_hive(const std::filesystem::path& file) {
  tools::creg::HiveKey root;
  root.key("SOFTWARE").set_string("x", "1");
  std::string bytes = tools::creg::build_hive(root);
  constexpr std::uint32_t kBlockSize = 512u << 20;
  const auto put_u32 = [&bytes](std::size_t at, std::uint32_t n) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  };
  const std::size_t block = bytes.size();
  bytes.resize(block + 64, '\0');
  bytes.replace(block, 4, "RGDB");
  put_u32(block + 4, kBlockSize);
  put_u32(block + 32, kBlockSize - 32);  // one entry filling the block, with no key id:
  bytes[block + 36] = bytes[block + 37] = static_cast<char>(0xFF);  // a free entry
  bytes[16] = static_cast<char>(bytes[16] + 1);                     // one data block more
  std::ofstream(file, std::ios::binary) << bytes;
  std::filesystem::resize_file(file, block + kBlockSize);
}

TEST(OmbrelixCommandProgramTest, LackOfMemoryIsSaidAndLeavesNoExport) {
  if (testing::kUnderSanitizers)
    GTEST_SKIP() << testing::kNoMemoryBoundsUnderSanitizers;
  const TempFolder temp;
  std::filesystem::create_directories(temp / "C" / "WINDOWS" / "ombrelix");
  write_big_hive(temp / "C" / "WINDOWS" / "SYSTEM.DAT");
  tools::creg::write_hive(temp / "C" / "WINDOWS" / "USER.DAT", tools::creg::HiveKey{});
  const ProgramRun run =
      run_program(temp, (temp / "C").string(),
                  "/C start /w regedit -e 'c:\\windows\\ombrelix\\reg.now'", "ulimit -v 262144; ");
  EXPECT_EQ(run.out, "Insufficient memory\r\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(std::filesystem::is_empty(temp / "C" / "WINDOWS" / "ombrelix"));
}

// The drive's name is the caller's, shown on a terminal: an escape in it is shown, not obeyed.
TEST(OmbrelixCommandProgramTest, RefusesToStartWithoutAWindowsFolder) {
  TempFolder temp;
  const std::filesystem::path drive = temp / "a\x1b[2Jb";
  std::filesystem::create_directories(drive);
  const ProgramRun run = run_program(temp, drive.string(), "/C ver");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("OMBRELIX_DRIVE_C"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("a^[[2Jb"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
}

// Output lost on a full disk is no success a script could rely on.
TEST(OmbrelixCommandProgramTest, OutputThatCannotBeWrittenEndsWithStatus2) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "C" / "WINDOWS");
  const std::string line = "OMBRELIX_DRIVE_C='" + (temp / "C").string() +
                           "' '" OMBRELIX_BINARY_DIR "/ombrelix-command' /C ver >/dev/full 2>'" +
                           (temp / "err").string() + "'";
  const int status = std::system(line.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  EXPECT_NE(temp.read("err").find("could not be written"), std::string::npos) << temp.read("err");
}

TEST(OmbrelixCommandProgramTest, RefusesALineLongerThan124Characters) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "C" / "WINDOWS");
  const std::string name = "c:\\windows\\" + std::string(125 - 3 - 11, 'x');
  const ProgramRun run = run_program(temp, (temp / "C").string(), "/C md '" + name + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("124"), std::string::npos) << run.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "C" / "WINDOWS"),
                          std::filesystem::directory_iterator()),
            0);
}

struct ArgumentCase {
  std::string name;
  std::string arguments;
  int status;
  std::string refusal = {};  // the line before the hint, when refused
};

class OmbrelixCommandArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// Help goes to standard output with status 0; anything else that is not /C and a command line
// is refused on standard error in two lines, what was wrong and where help is, with status 2.
// Neither needs a drive: the folder given has no WINDOWS folder, and nothing is created in it.
TEST_P(OmbrelixCommandArgumentsTest, AnswersOrRefusesWithoutADrive) {
  TempFolder temp;
  const ArgumentCase& c = GetParam();
  const ProgramRun run = run_program(temp, (temp / "C").string(), c.arguments);
  EXPECT_EQ(run.status, c.status);
  if (c.status == 0) {
    const std::string& usage = run.out;
    EXPECT_EQ(usage.rfind("Usage: ombrelix-command /C <command line>\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("OMBRELIX_DRIVE_C"), std::string::npos);
    EXPECT_NE(usage.find("ombrelix-command(1)"), std::string::npos);
    EXPECT_THAT(ombrelix::testing::lines_wider_than(usage, 79), ::testing::IsEmpty());
  } else {
    EXPECT_EQ(run.err, "ombrelix-command: " + c.refusal + "\nTry 'ombrelix-command --help'.\n");
  }
  EXPECT_EQ((c.status == 0 ? run.err : run.out), "");
  EXPECT_FALSE(std::filesystem::exists(temp / "C"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, OmbrelixCommandArgumentsTest,
    ::testing::Values(ArgumentCase{"SlashQuestionMark", "'/?'", 0},
                      ArgumentCase{"DashDashHelp", "--help", 0},
                      ArgumentCase{"Nothing", "", 2,
                                   "no command line: give /C and the "
                                   "command line"},
                      ArgumentCase{"SlashCAlone", "/C", 2, "no command line after /C"},
                      ArgumentCase{"HelpInCapitals", "--HELP", 2, "unknown argument: --HELP"},
                      ArgumentCase{"HelpWithMore", "'/?' /C", 2,
                                   "unexpected argument after /?: /C"},
                      ArgumentCase{"UnknownSwitch", "/K ver", 2, "unknown argument: /K"},
                      ArgumentCase{"BareCommand", "ver", 2, "unknown argument: ver"},
                      ArgumentCase{"ControlCharacters", "\"$(printf '/\\033[2J')\"", 2,
                                   "unknown argument: /^[[2J"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ombrelix::platform::command
