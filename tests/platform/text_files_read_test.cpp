/*
 * Checks how TextFiles splits the bytes of an input file into lines, when it reports the end, and
 * how it treats file numbers. The two table tests pass raw bytes and the expected lines to
 * expect_lines, which writes them to a temporary file and reads them back under number 1. The last
 * two tests call TextFiles directly, to reuse a number after close and to read one file under two
 * numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text_files.h"
#include "support/temp_folder.h"

namespace ombrelix::platform {
namespace {

using namespace std::string_literals;

struct Line {
  std::string text;
  // True just for the last line of a list: expect_lines requires the file not to be at end before
  // each line it reads.
  bool at_end_after;
};

// Reads every line of `bytes` and checks it, and at end after it, against `expected`; at the
// end the file must be at end and refuse another read with 62.
void expect_lines(std::string_view bytes, const std::vector<Line>& expected) {
  // Declared before the files object, so the folder is destroyed after it.
  TempFolder folder;
  TextFiles files;
  files.open(folder.write("f.txt", bytes), FileMode::input, 1);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A failure here returns from this helper alone, before a read that could throw; the caller's
    // loop goes on with its next case.
    ASSERT_FALSE(files.at_end(1)) << "before line " << i;
    EXPECT_EQ(files.read_line(1), expected[i].text) << "line " << i;
    EXPECT_EQ(files.at_end(1), expected[i].at_end_after) << "after line " << i;
  }
  EXPECT_TRUE(files.at_end(1));
  try {
    files.read_line(1);
    ADD_FAILURE() << "read past the end";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), kInputPastEndOfFile);
  }
}

TEST(TextFilesReadTest, ByteRules) {
  // Literals are split after \x1a because a following c would be taken as another hex digit. The s
  // suffix keeps embedded NULs, at which a plain literal would be cut. In "a\n\r\rb" the first CR
  // follows an LF and stays, the second ends the line: "a\n\r", then "b". With 511 x's the CR is
  // at offset 511 and its LF at 512.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"CR LF between lines, none at the end", "a\r\nb", {{"a", false}, {"b", true}}},
      {"nothing after a Ctrl-Z is read",
       "a\r\n\x1a"
       "c\r\n",
       {{"a", true}}},
      {"an LF is an ordinary character", "a\nb\r\n", {{"a\nb", true}}},
      {"a CR alone ends a line", "a\rb", {{"a", false}, {"b", true}}},
      {"an empty file has no line", "", {}},
      {"the CR of an empty last line is another byte", "a\r\n\r", {{"a", false}, {"", true}}},
      {"a CR after LFs is part of the line", "a\n\n\rb\r", {{"a\n\n\rb", true}}},
      {"only the first CR after an LF is kept", "a\n\r\rb", {{"a\n\r", false}, {"b", true}}},
      {"NULs are dropped", "\0a\0\0b\r\n"s, {{"ab", true}}},
      {"a dropped NUL does not part an LF from its CR", "a\n\0\rb\r"s, {{"a\n\rb", true}}},
      {"a Ctrl-Z ends the line and the file",
       "ab\x1a"
       "cd\r\nef",
       {{"ab", true}}},
      {"a CR takes only one LF", "a\r\n\nb\r\n", {{"a", false}, {"\nb", true}}},
      {"a CR leaves a following CR", "a\r\r\n", {{"a", false}, {"", true}}},
      {"empty lines", "\r\n\r\n", {{"", false}, {"", true}}},
      {"a Ctrl-Z after the line end", "a\r\x1a", {{"a", true}}},
      {"CR and LF on both sides of the buffer edge",
       std::string(511, 'x') + "\r\nb",
       {{std::string(511, 'x'), false}, {"b", true}}},
      {"a line longer than the buffer",
       std::string(1300, 'y') + "\r\n",
       {{std::string(1300, 'y'), true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_lines(c.bytes, c.lines);
  }
}

// Lines longer than the longest text come back in pieces of 32,767 characters; a line of
// exactly that length is one line, and the LF rule holds across the cut.
TEST(TextFilesReadTest, OverlongLinesComeInPieces) {
  // In the LF case, 32,766 a's and the LF fill the first piece; the CR that opens the next still
  // counts as following an LF, so it is kept and gives "\rb".
  const std::size_t longest = 32767;
  const std::string full(longest, 'a');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"exactly the longest", full + "\r\nz", {{full, false}, {"z", true}}},
      {"two and a bit",
       full + full + "bcdef\r\nz",
       {{full, false}, {full, false}, {"bcdef", false}, {"z", true}}},
      {"cut after an LF, CR follows",
       std::string(longest - 1, 'a') + "\n\rb\r\n",
       {{std::string(longest - 1, 'a') + "\n", false}, {"\rb", true}}},
      {"NULs do not count", full + "\0\0\r\n"s, {{full, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_lines(c.bytes, c.lines);
  }
}

TEST(TextFilesReadTest, FileNumberIsFreeAgainAfterClose) {
  TempFolder folder;
  TextFiles files;
  files.open(folder.write("a.txt", "first\r\n"), FileMode::input, 7);
  EXPECT_EQ(files.read_line(7), "first");
  files.close(7);
  EXPECT_FALSE(files.is_open(7));
  files.close(7);  // closing it again does nothing
  // A second file with other text shows that nothing of the first is left under number 7.
  files.open(folder.write("b.txt", "second\r\n"), FileMode::input, 7);
  EXPECT_EQ(files.read_line(7), "second");
}

TEST(TextFilesReadTest, OneFileCanBeOpenForInputUnderTwoNumbers) {
  TempFolder folder;
  TextFiles files;
  const auto path = folder.write("a.txt", "x\r\ny\r\n");
  files.open(path, FileMode::input, 1);
  files.open(path, FileMode::input, 2);
  EXPECT_EQ(files.read_line(1), "x");
  EXPECT_EQ(files.read_line(1), "y");
  // Number 1 has already read both lines, so getting "x" here proves that each number keeps its
  // own position.
  EXPECT_EQ(files.read_line(2), "x");
}

}  // namespace
}  // namespace ombrelix::platform
