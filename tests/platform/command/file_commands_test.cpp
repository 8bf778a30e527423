/*
 * Runs command lines through the interpreter on a temporary drive and checks both the host files
 * they leave and the exact lines they show. Lines that must fail stand in tables with their
 * message; the lines of a table run one after another on the same files, so screen_ is cleared
 * before each, and the files are checked to be as they were. Command lines often spell a name in
 * another case than the host does, which makes the look-up without regard to case part of what is
 * tested.
 */
#include <sys/stat.h>

#include <optional>

#include "platform/command/drive_fixture.h"
#include "support/as_nobody.h"

namespace ombrelix::platform::command {
namespace {

using FileCommandsTest = DriveTest;

// In whole seconds. The status starts zeroed, so a failed stat gives 0, which does not equal
// kSomeTime.
std::time_t modified_time(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mtime;
}

TEST_F(FileCommandsTest, CopyMakesAByteIdenticalCopyKeepingTheTime) {
  std::string bytes = "[windows]\r\nload=\r\n";
  // A NUL, the DOS end-of-file character 0x1A, 0xFF and a lone carriage return: a copy that treats
  // the file as text would stop early or change them. The length 4 is needed because the literal
  // starts with a NUL.
  bytes += std::string("\0\x1A\xFF\r", 4);
  file("WINDOWS/WIN.INI", bytes);
  std::filesystem::create_directory(temp_ / "WINDOWS" / "ombrelix");
  // 45 bytes against the 22 of the source, so a copy that wrote over the old file without
  // shortening it would leave a tail.
  file("WINDOWS/ombrelix/win_ini.tmp", "an older, longer copy that must go completely");
  run("copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.tmp");
  EXPECT_EQ(read("WINDOWS/ombrelix/win_ini.tmp"), bytes);
  // file() gave the source a time in 1995; a copy that did not carry it over would have the
  // present time.
  EXPECT_EQ(modified_time(temp_ / "WINDOWS/ombrelix/win_ini.tmp"), kSomeTime);
  EXPECT_EQ(screen_, std::vector<std::string>{"        1 file(s) copied"});
  // Nothing but the copy is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_ / "WINDOWS" / "ombrelix"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FileCommandsTest, CopyIntoAFolderKeepsTheName) {
  file("WINDOWS/SYSTEM.INI", "[boot]");
  std::filesystem::create_directory(temp_ / "BACKUP");
  // The target is a folder, so the copy goes inside it under the host's spelling, SYSTEM.INI. The
  // redirection takes the success line off the screen.
  run("copy c:\\windows\\system.ini c:\\backup > nul");
  EXPECT_EQ(read("BACKUP/SYSTEM.INI"), "[boot]");
  EXPECT_TRUE(screen_.empty());
}

TEST_F(FileCommandsTest, CopyThatCannotBeDoneChangesNothing) {
  file("WINDOWS/WIN.INI", "new");
  file("WINDOWS/OLD.INI", "old");
  ASSERT_EQ(::mkfifo((temp_ / "WINDOWS" / "PIPE").c_str(), 0600), 0);
  struct Case {
    const char* line;
    const char* message;
  };
  for (const Case& failure : {
           Case{"copy c:\\windows\\missing.ini c:\\windows\\old.ini",
                "File not found - c:\\windows\\missing.ini"},
           Case{"copy c:\\windows c:\\windows\\old.ini", "File not found - c:\\windows"},
           // Opening a FIFO to read would wait for a writer that never comes.
           Case{"copy c:\\windows\\pipe c:\\windows\\old.ini",
                "File not found - c:\\windows\\pipe"},
           Case{"copy c:\\windows\\*.ini c:\\windows\\old.ini",
                "File not found - c:\\windows\\*.ini"},
           Case{"copy c:\\windows\\old.ini C:\\WINDOWS\\OLD.INI",
                "File cannot be copied onto itself"},
           Case{"copy c:\\windows\\win.ini c:\\nowhere\\old.ini", "File creation error"},
       }) {
    screen_.clear();
    // Only the count goes where the output is redirected; the error message still reaches the
    // screen. The file must be written anew by each line, or it would hold more than one count.
    run(std::string(failure.line) + " > c:\\out.txt");
    EXPECT_EQ(screen_, std::vector<std::string>{failure.message}) << failure.line;
    EXPECT_EQ(read("out.txt"), "        0 file(s) copied\r\n") << failure.line;
    EXPECT_EQ(read("WINDOWS/OLD.INI"), "old") << failure.line;
  }
  // A missing target folder is an error; copy does not create it.
  EXPECT_FALSE(exists("nowhere"));
}

TEST_F(FileCommandsTest, CopyIntoAReadOnlyFolderLeavesTheOldCopy) {
  // Permission bits do not stop the superuser, so the body runs without those rights. The result
  // is empty where that cannot be arranged, and otherwise tells whether the checks inside passed.
  const std::optional<bool> passed =
      ombrelix::testing::passes_without_superuser_rights(temp_.path(), [&] {
        file("WINDOWS/WIN.INI", "new");
        file("LOCKED/WIN.INI", "old");
        // The folder loses its write permission but the old file keeps its own. A copy written
        // straight into that file would succeed and destroy "old"; one that first needs a new
        // entry in the folder fails and leaves it.
        std::filesystem::permissions(temp_ / "LOCKED", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_exec);
        run("copy c:\\windows\\win.ini c:\\locked\\win.ini > nul");
        EXPECT_EQ(screen_, std::vector<std::string>{"File creation error"});
        EXPECT_EQ(read("LOCKED/WIN.INI"), "old");
      });
  if (!passed)
    GTEST_SKIP() << "permissions do not bind the superuser, and nobody is not there to run as";
  EXPECT_TRUE(*passed);
}

TEST_F(FileCommandsTest, MakeFolderOnceOnly) {
  run("md c:\\windows\\ombrelix");
  EXPECT_TRUE(std::filesystem::is_directory(temp_ / "WINDOWS" / "ombrelix"));
  EXPECT_TRUE(screen_.empty());
  // An existing folder in another spelling, a missing parent and the root all get the same
  // message.
  for (const char* line : {"md C:\\WINDOWS\\OMBRELIX", "md c:\\no\\such\\place", "md c:\\"}) {
    screen_.clear();
    run(line);
    EXPECT_EQ(screen_, std::vector<std::string>{"Unable to create directory"}) << line;
  }
  // Parents are not created on the way to a deeper folder.
  EXPECT_FALSE(exists("no"));
}

TEST_F(FileCommandsTest, DeleteRemovesOneFile) {
  file("WINDOWS/ombrelix/reg.txt", "REGEDIT4");
  run("del C:\\Windows\\Ombrelix\\REG.TXT");
  EXPECT_FALSE(exists("WINDOWS/ombrelix/reg.txt"));
  EXPECT_TRUE(screen_.empty());
}

TEST_F(FileCommandsTest, DeleteThatFindsNothingToDoRemovesNothing) {
  file("WINDOWS/ombrelix/keep.txt", "x");
  struct Case {
    const char* line;
    const char* message;
  };
  // Both patterns would match keep.txt if del expanded wildcards, so its survival shows that they
  // are not expanded. A folder gets a message of its own.
  for (const Case& failure : {
           Case{"del c:\\windows\\ombrelix\\reg.txt", "File not found"},
           Case{"del c:\\windows\\ombrelix\\*.*", "File not found"},
           Case{"del c:\\windows\\ombrelix\\kee?.txt", "File not found"},
           Case{"del c:\\windows\\ombrelix", "Access denied"},
           Case{"del", "Required parameter missing"},
       }) {
    screen_.clear();
    run(failure.line);
    EXPECT_EQ(screen_, std::vector<std::string>{failure.message}) << failure.line;
  }
  EXPECT_EQ(read("WINDOWS/ombrelix/keep.txt"), "x");
}

TEST_F(FileCommandsTest, WrongArgumentsChangeNothingAndSayWhy) {
  file("WINDOWS/a.txt", "a");
  struct Case {
    const char* line;
    const char* message;
  };
  // The message names the first argument too many, in the spelling it was typed, while a switch is
  // repeated in upper case: "/p" becomes "/P".
  for (const Case& failure : {
           Case{"del c:\\windows\\a.txt c:\\windows\\b.txt",
                "Too many parameters - c:\\windows\\b.txt"},
           Case{"del /p c:\\windows\\a.txt", "Invalid switch - /P"},
           Case{"dir c:\\windows c:\\", "Too many parameters - c:\\"},
           Case{"copy", "Required parameter missing"},
           Case{"copy c:\\windows\\a.txt c:\\b.txt c:\\c.txt", "Too many parameters - c:\\c.txt"},
           Case{"md", "Required parameter missing"},
           Case{"md c:\\x c:\\y", "Too many parameters - c:\\y"},
           Case{"rename c:\\windows\\a.txt b.txt c.txt", "Too many parameters - c.txt"},
       }) {
    screen_.clear();
    run(failure.line);
    EXPECT_EQ(screen_, std::vector<std::string>{failure.message}) << failure.line;
  }
  EXPECT_EQ(read("WINDOWS/a.txt"), "a");
  // The names that would exist if a line had been carried out in part before its arguments were
  // refused.
  for (const char* absent : {"b.txt", "c.txt", "x", "y", "WINDOWS/b.txt", "WINDOWS/c.txt"}) {
    EXPECT_FALSE(exists(absent)) << absent;
  }
}

TEST_F(FileCommandsTest, RenameInItsOwnFolder) {
  file("WINDOWS/ombrelix/reg.now", "REGEDIT4 new");
  // The new name is given without a folder and applies in the folder of the old one.
  run("rename c:\\windows\\ombrelix\\reg.now reg.txt");
  EXPECT_TRUE(screen_.empty());
  EXPECT_FALSE(exists("WINDOWS/ombrelix/reg.now"));
  EXPECT_EQ(read("WINDOWS/ombrelix/reg.txt"), "REGEDIT4 new");
}

TEST_F(FileCommandsTest, RenameThatCannotBeDoneChangesNothing) {
  file("WINDOWS/ombrelix/reg.now", "new");
  file("WINDOWS/ombrelix/REG.TXT", "old");
  struct Case {
    const char* line;
    const char* message;
  };
  // The name reg.txt is taken by REG.TXT, since case does not count. A new name with a path in it,
  // or "..", is refused before it can move the file elsewhere.
  for (const Case& failure : {
           Case{"rename c:\\windows\\ombrelix\\reg.now reg.txt",
                "Duplicate file name or file not found"},
           Case{"rename c:\\windows\\ombrelix\\missing reg.old",
                "Duplicate file name or file not found"},
           Case{"rename c:\\windows\\ombrelix\\*.now reg.old",
                "Duplicate file name or file not found"},
           Case{"rename c:\\windows\\ombrelix\\reg.now c:\\reg.old", "Invalid parameter"},
           Case{"rename c:\\windows\\ombrelix\\reg.now ..", "Invalid parameter"},
           Case{"rename c:\\windows\\ombrelix\\reg.now", "Required parameter missing"},
       }) {
    screen_.clear();
    run(failure.line);
    EXPECT_EQ(screen_, std::vector<std::string>{failure.message}) << failure.line;
  }
  EXPECT_EQ(read("WINDOWS/ombrelix/reg.now"), "new");
  EXPECT_EQ(read("WINDOWS/ombrelix/REG.TXT"), "old");
  EXPECT_FALSE(exists("reg.old"));
}

// The target is the old file or the moved one at every moment: replaced in one step, in the
// spelling the folder already has for it.
TEST_F(FileCommandsTest, MoveReplacesTheFileTheTargetNames) {
  file("WINDOWS/ombrelix/reg.now", "new");
  file("WINDOWS/ombrelix/REG.TXT", "old");
  run("move /y c:\\windows\\ombrelix\\reg.now c:\\windows\\ombrelix\\reg.txt > nul");
  EXPECT_TRUE(screen_.empty());
  EXPECT_FALSE(exists("WINDOWS/ombrelix/reg.now"));
  EXPECT_EQ(read("WINDOWS/ombrelix/REG.TXT"), "new");
  // On a host that tells case apart, this would find a second file left beside REG.TXT.
  EXPECT_FALSE(exists("WINDOWS/ombrelix/reg.txt"));

  file("WINDOWS/a.txt", "a");
  // Without a redirection the move reports both full paths, with the folders in the host's
  // spelling. The target is a folder, so the file keeps its name inside it.
  run("move c:\\windows\\a.txt c:\\windows\\ombrelix");
  EXPECT_EQ(screen_,
            std::vector<std::string>{"C:\\WINDOWS\\a.txt => C:\\WINDOWS\\ombrelix\\a.txt [ok]"});
  EXPECT_EQ(read("WINDOWS/ombrelix/a.txt"), "a");
}

TEST_F(FileCommandsTest, MoveThatCannotBeDoneChangesNothing) {
  file("WINDOWS/ombrelix/reg.now", "new");
  file("WINDOWS/ombrelix/REG.TXT", "old");
  // Puts a folder named reg.now inside reg.now.d, so moving the file reg.now into reg.now.d meets
  // a folder under the very name it needs.
  std::filesystem::create_directories(temp_ / "WINDOWS" / "ombrelix" / "reg.now.d" / "reg.now");
  struct Case {
    const char* line;
    const char* message;
  };
  // Unlike the file it holds, the folder ombrelix cannot be moved as a source: it counts as not
  // found.
  for (const Case& failure : {
           Case{"move c:\\windows\\ombrelix\\missing c:\\windows\\x", "File not found"},
           Case{"move c:\\windows\\ombrelix c:\\windows\\x", "File not found"},
           Case{"move c:\\windows\\ombrelix\\*.now c:\\windows\\x", "Invalid parameter"},
           Case{"move c:\\windows\\ombrelix\\reg.now c:\\windows\\ombrelix\\reg.now.d",
                "Access denied"},
           Case{"move c:\\windows\\ombrelix\\reg.now c:\\nowhere\\reg.txt", "Access denied"},
           Case{"move /-y c:\\windows\\ombrelix\\reg.now c:\\windows\\x", "Invalid switch - /-Y"},
           Case{"move c:\\windows\\ombrelix\\reg.now", "Required parameter missing"},
       }) {
    screen_.clear();
    run(failure.line);
    EXPECT_EQ(screen_, std::vector<std::string>{failure.message}) << failure.line;
  }
  EXPECT_EQ(read("WINDOWS/ombrelix/reg.now"), "new");
  EXPECT_EQ(read("WINDOWS/ombrelix/REG.TXT"), "old");
  EXPECT_FALSE(exists("WINDOWS/x"));
}

TEST_F(FileCommandsTest, RenameMayChangeOnlyTheCase) {
  file("WINDOWS/readme.txt", "x");
  // Looking up the new name without regard to case finds the old file itself, which must not count
  // as a duplicate.
  run("rename c:\\windows\\readme.txt README.TXT");
  EXPECT_TRUE(screen_.empty());
  EXPECT_EQ(read("WINDOWS/README.TXT"), "x");
}

}  // namespace
}  // namespace ombrelix::platform::command
