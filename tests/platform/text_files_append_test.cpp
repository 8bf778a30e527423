/*
 * Appends text to real files through a TextFiles table and compares the bytes on disk with those
 * expected. A file is opened under a number, text is sent to that number, and a 512-byte buffer
 * holds it back until it fills, the number is closed or the table ends. The tests therefore look
 * at the disk after one of these moments, or right after the open for what the open alone does.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/error.h"
#include "platform/text_files.h"
#include "support/temp_folder.h"

namespace ombrelix::platform {
namespace {

TEST(TextFilesAppendTest, MissingFileIsCreatedAndLinesEndWithCrLf) {
  TempFolder folder;
  TextFiles files;
  files.open(folder / "log.txt", FileMode::append, 3);
  EXPECT_TRUE(std::filesystem::exists(folder / "log.txt"));
  EXPECT_EQ(std::filesystem::file_size(folder / "log.txt"), 0u);
  files.write_line(3, "first");
  files.print(3, "sec", false);
  files.print(3, "ond", true);
  files.write_line(3, "");
  files.close(3);
  EXPECT_EQ(folder.read("log.txt"), "first\r\nsecond\r\n\r\n");
}

// NEW with its CR LF is five bytes, written over what stands there without cutting the file. After
// the x they replace the Ctrl-Z and abcd, so efghij stays; over a Ctrl-Z and 127 q they leave 123
// q.
TEST(TextFilesAppendTest, WritingStartsAtTheFirstCtrlZOfTheLast128Bytes) {
  const std::string far_text(200, 'p');
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"no Ctrl-Z: at the end", "x\r\n", "x\r\nNEW\r\n"},
      {"a final Ctrl-Z is overwritten", "x\r\n\x1a", "x\r\nNEW\r\n"},
      {"the first of several", "x\r\n\x1a\x1a\x1a", "x\r\nNEW\r\n"},
      {"bytes after the start stay",
       "x\x1a"
       "abcdefghij",
       "xNEW\r\nefghij"},
      {"a Ctrl-Z further back is not looked at", "a\x1a" + far_text,
       "a\x1a" + far_text + "NEW\r\n"},
      {"the 128th byte from the end is looked at", "\x1a" + std::string(127, 'q'),
       "NEW\r\n" + std::string(123, 'q')},
      {"the 129th is not", "\x1a" + std::string(128, 'q'),
       "\x1a" + std::string(128, 'q') + "NEW\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TextFiles files;
    files.open(folder.write("log.txt", c.before), FileMode::append, 4);
    files.write_line(4, "NEW");
    files.close(4);
    EXPECT_EQ(folder.read("log.txt"), c.after);
  }
}

TEST(TextFilesAppendTest, OutputReachesTheDiskWhenTheBufferIsFullAndAtClose) {
  TempFolder folder;
  TextFiles files;
  const auto path = folder / "log.txt";
  files.open(path, FileMode::append, 3);
  files.print(3, std::string(510, 'a'), true);  // 512 bytes: exactly full
  EXPECT_EQ(std::filesystem::file_size(path), 512u);
  files.print(3, std::string(511, 'b'), false);
  EXPECT_EQ(std::filesystem::file_size(path), 512u);
  // 511 bytes are waiting, so the c fills the buffer and 512 more bytes go out, making 1024; the d
  // waits for the close, which makes 1025.
  files.print(3, "cd", false);
  EXPECT_EQ(std::filesystem::file_size(path), 1024u);
  files.close(3);
  EXPECT_EQ(std::filesystem::file_size(path), 1025u);
  EXPECT_EQ(folder.read("log.txt"), std::string(510, 'a') + "\r\n" + std::string(511, 'b') + "cd");
}

TEST(TextFilesAppendTest, CloseAllWritesOutAndFreesEveryNumber) {
  TempFolder folder;
  TextFiles files;
  files.open(folder / "a.txt", FileMode::append, 3);
  files.open(folder / "b.txt", FileMode::append, 4);
  // 255 is the highest number the table takes, and a file open for input is closed along with the
  // appends.
  files.open(folder.write("c.txt", "c\r\n"), FileMode::input, 255);
  files.write_line(3, "a");
  files.write_line(4, "b");
  files.close_all();
  for (int number : {3, 4, 255})
    EXPECT_FALSE(files.is_open(number)) << number;
  EXPECT_EQ(folder.read("a.txt"), "a\r\n");
  EXPECT_EQ(folder.read("b.txt"), "b\r\n");
}

TEST(TextFilesAppendTest, TheEndOfTheTableWritesOutWhatIsLeft) {
  TempFolder folder;
  {
    TextFiles files;
    files.open(folder / "a.txt", FileMode::append, 3);
    files.write_line(3, "kept");
  }
  EXPECT_EQ(folder.read("a.txt"), "kept\r\n");
}

TEST(TextFilesAppendTest, NewFileTakesTheUsualPermissions) {
  TempFolder folder;
  TextFiles files;
  // The mask is fixed so that the result does not depend on the host: 0666 less 022 gives 0644. It
  // belongs to the whole process, so it is put back right after the open.
  const mode_t old_mask = ::umask(022);
  files.open(folder / "a.txt", FileMode::append, 3);
  ::umask(old_mask);
  files.close(3);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "a.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace ombrelix::platform
