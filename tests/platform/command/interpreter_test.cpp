/*
 * Runs single command lines against a temporary folder that plays drive C and compares both sides
 * of the result: the lines collected in screen_ and the files found on the host. A test prepares
 * host files, calls run() with a DOS path, then checks the host again through exists() or read().
 * screen_ keeps growing from one run() to the next, so tests that loop over lines clear it first.
 */
#include <sys/stat.h>

#include <stdexcept>

#include "platform/command/drive_fixture.h"

namespace ombrelix::platform::command {
namespace {

using InterpreterTest = DriveTest;

TEST_F(InterpreterTest, UnknownCommandsAreBadCommands) {
  // Programs are refused like unknown words, even behind start /w, and dirx shows that a command
  // word has to match whole, not just by its first letters.
  for (const char* line :
       {"format c:", "c:\\windows\\notepad.exe", "start /w c:\\windows\\notepad", "dirx c:\\"}) {
    screen_.clear();
    run(line);
    EXPECT_EQ(screen_, std::vector<std::string>{"Bad command or file name"}) << line;
  }
}

TEST_F(InterpreterTest, AFaultOfTheProgramLeavesTheInterpreterAndIsNeverShown) {
  // The screen fails once: a fault the interpreter knows nothing of.
  bool failed = false;
  const LineSink screen = [&](std::string_view text) {
    // The flag is set before the throw, so only the first line fails. An attempt to report the
    // fault afterwards would land in screen_ and break the emptiness check.
    if (!failed) {
      failed = true;
      throw std::logic_error("screen fault");
    }
    screen_.emplace_back(text);
  };
  EXPECT_THROW(interpreter_.run("ver", screen), std::logic_error);
  EXPECT_TRUE(screen_.empty());
}

TEST_F(InterpreterTest, CommandWordsAndSwitchesIgnoreCase) {
  run("VeR");
  run("Md c:\\X");
  // The three lines are ver's blank line, version and blank line; a successful md adds none.
  EXPECT_EQ(screen_.size(), 3u);
  EXPECT_TRUE(exists("X"));
}

TEST_F(InterpreterTest, RedirectionEmptiesTheFileBeforeTheCommandRuns) {
  // This text has 58 bytes and ver writes 48, so writing over it without emptying it first would
  // leave a tail that the exact comparison catches.
  file("WINDOWS/ver.txt", "a much longer text from an earlier run that must disappear");
  run("ver > c:\\windows\\ver.txt");
  EXPECT_EQ(read("WINDOWS/ver.txt"), "\r\nOmbrelix command interpreter [Version 2.0]\r\n\r\n");
  EXPECT_TRUE(screen_.empty());
}

TEST_F(InterpreterTest, RedirectionToNulShowsOnlyErrors) {
  run("ver > nul");
  run("copy c:\\missing c:\\x > NUL");
  EXPECT_EQ(screen_, std::vector<std::string>{"File not found - c:\\missing"});
  EXPECT_FALSE(exists("nul"));
  EXPECT_FALSE(exists("NUL"));
}

TEST_F(InterpreterTest, RedirectionThatCannotBeMadeRunsNothing) {
  ASSERT_EQ(::mkfifo((temp_ / "PIPE").c_str(), 0600), 0);  // opening it would wait
  // Each target fails for its own reason: a missing folder, a wildcard, a folder, a pipe. That
  // c:\made is absent afterwards shows that the target is opened before the command runs.
  for (const char* target : {"c:\\nowhere\\out.txt", "c:\\*.txt", "c:\\windows", "c:\\pipe"}) {
    screen_.clear();
    run(std::string("md c:\\made > ") + target);
    EXPECT_EQ(screen_, std::vector<std::string>{"File creation error"}) << target;
    EXPECT_FALSE(exists("made")) << target;
  }
  EXPECT_FALSE(exists("*.txt"));
}

TEST_F(InterpreterTest, MalformedLinesAreSyntaxErrors) {
  run("ver >");
  EXPECT_EQ(screen_, std::vector<std::string>{"Syntax error"});
}

TEST_F(InterpreterTest, PathsResolveWithoutRegardToCase) {
  file("WINDOWS/System/Win.Ini", "[x]");
  run("copy c:\\windows\\SYSTEM\\WIN.INI c:\\Windows\\copy.ini > nul");
  EXPECT_EQ(read("WINDOWS/copy.ini"), "[x]");
}

TEST_F(InterpreterTest, NothingReachesOutsideTheDrive) {
  TempFolder outside;
  outside.write("secret.txt", "keep");
  const std::filesystem::path link = temp_ / "WINDOWS" / "LINK";
  std::filesystem::create_directory_symlink(outside.path(), link);
  // Opening a dangling link for writing would create its target, here a file outside the drive.
  std::filesystem::create_symlink(outside / "new.txt", temp_ / "WINDOWS" / "dangling.txt");
  file("WINDOWS/WIN.INI", "[x]");
  for (const char* line :
       {"del c:\\windows\\link\\secret.txt",
        "copy c:\\windows\\win.ini c:\\windows\\link\\secret.txt",
        "copy c:\\windows\\win.ini c:\\windows\\dangling.txt", "dir c:\\windows\\link",
        "rename c:\\windows\\link\\secret.txt other.txt",
        "copy c:\\..\\..\\..\\..\\etc\\passwd c:\\windows\\passwd"}) {
    screen_.clear();
    // Ordinary output goes to nul, so the one line left on the screen has to be an error.
    run(std::string(line) + " > nul");
    EXPECT_EQ(screen_.size(), 1u) << line;
  }
  screen_.clear();
  run("ver > c:\\windows\\dangling.txt");
  EXPECT_EQ(screen_, std::vector<std::string>{"Access denied"});
  EXPECT_EQ(outside.read("secret.txt"), "keep");
  EXPECT_FALSE(std::filesystem::exists(outside / "new.txt"));
  EXPECT_FALSE(std::filesystem::exists(outside / "other.txt"));
  EXPECT_FALSE(exists("WINDOWS/passwd"));
}

TEST_F(InterpreterTest, LinksInsideTheDriveAreFollowed) {
  file("WINDOWS/SYSTEM/USER.EXE", "MZ");
  // The relative target resolves from the folder holding the link, so it stays on the drive.
  std::filesystem::create_directory_symlink("SYSTEM", temp_ / "WINDOWS" / "SYS");
  run("copy c:\\windows\\sys\\user.exe c:\\user.exe > nul");
  EXPECT_TRUE(screen_.empty());
  EXPECT_EQ(read("user.exe"), "MZ");
}

}  // namespace
}  // namespace ombrelix::platform::command
