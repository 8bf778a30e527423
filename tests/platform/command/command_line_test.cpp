/*
 * Checks how a command line is split into its command word, its arguments and its redirection. A
 * table covers well-formed lines and compares the parts of the result, while separate tests cover
 * appending and malformed input.
 */
#include "platform/command/command_line.h"

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace ombrelix::platform::command {
namespace {

using Kind = Redirection::Kind;

// The word is expected in upper case however it was typed, while arguments keep their case and
// lose their quotes. The target is filled only for Kind::file; for nul and screen it is empty.
struct ParseCase {
  const char* name;
  const char* text;
  const char* word;
  std::vector<std::string> arguments;
  Kind redirection;
  const char* target;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// The append flag is not compared here, so a table case with ">>" would not show whether it was
// set.
TEST_P(ParseTest, TakesTheLineApart) {
  const ParseCase& expected = GetParam();
  const CommandLine line = parse_command_line(expected.text);
  EXPECT_FALSE(line.malformed);
  EXPECT_EQ(line.word, expected.word);
  EXPECT_EQ(line.arguments, expected.arguments);
  EXPECT_EQ(line.redirection.kind, expected.redirection);
  EXPECT_EQ(line.redirection.target, expected.target);
}

// Blanks are not the only separators: "ver>c:\v.txt" splits at the angle and "dir/w" at the slash.
// A redirection may also come before the command word, and an empty line is valid with an empty
// word.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    ::testing::Values(
        ParseCase{"RedirectedToAFile",
                  "dir c:\\windows > c:\\windows\\ombrelix\\wincomp.dir",
                  "DIR",
                  {"c:\\windows"},
                  Kind::file,
                  "c:\\windows\\ombrelix\\wincomp.dir"},
        ParseCase{"RedirectedToNul",
                  "copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.tmp > nul",
                  "COPY",
                  {"c:\\windows\\win.ini", "c:\\windows\\ombrelix\\win_ini.tmp"},
                  Kind::nul,
                  ""},
        ParseCase{"NoBlanksAroundTheAngle", "ver>c:\\v.txt", "VER", {}, Kind::file, "c:\\v.txt"},
        ParseCase{"BlanksAndNulWithColon", "  Ver  >  NUL:  ", "VER", {}, Kind::nul, ""},
        ParseCase{"RedirectionFirst",
                  "> c:\\out.txt dir c:\\",
                  "DIR",
                  {"c:\\"},
                  Kind::file,
                  "c:\\out.txt"},
        ParseCase{"SwitchRightAfterTheWord", "dir/w", "DIR", {"/w"}, Kind::screen, ""},
        ParseCase{"QuotedArgument",
                  "del \"c:\\Program Files\\a b.txt\"",
                  "DEL",
                  {"c:\\Program Files\\a b.txt"},
                  Kind::screen,
                  ""},
        ParseCase{"RegistryExport",
                  "start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.now",
                  "START",
                  {"/w", "c:\\windows\\regedit", "-e", "c:\\windows\\ombrelix\\reg.now"},
                  Kind::screen,
                  ""},
        ParseCase{"EmptyLine", "", "", {}, Kind::screen, ""}),
    testing::NameOfCase());

TEST(ParseTest, DoubleAngleAppends) {
  const CommandLine line = parse_command_line("ver >> c:\\v.txt");
  EXPECT_EQ(line.redirection.kind, Kind::file);
  EXPECT_TRUE(line.redirection.append);
}

// In "dir > > x" the second angle stands where the target should be, so the x after it does not
// save the line.
TEST(ParseTest, RedirectionWithoutTargetOrOpenQuoteIsMalformed) {
  for (const char* text : {"dir >", "dir > > x", "del \"c:\\a b"}) {
    EXPECT_TRUE(parse_command_line(text).malformed) << text;
  }
}

}  // namespace
}  // namespace ombrelix::platform::command
