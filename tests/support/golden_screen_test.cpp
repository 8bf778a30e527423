/*
 * Checks the text form of a screen and the report of a mismatch, both on the small screen that
 * marked_screen draws. The mismatch tests keep that screen's text in a temporary folder, overprint
 * one cell and look for the block, row and column in the message.
 */
#include "support/golden_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen_model.h"
#include "support/temp_folder.h"
#include "text_lines.h"

namespace ombrelix::testing {
namespace {

using tools::lines_of;

// Row 2 with a blinking white smiley on red at column 3, a box corner at column 80.
platform::ScreenModel marked_screen() {
  platform::ScreenModel screen;
  screen.move_cursor(2, 3);
  // The 16 added to colour 15 asks for blinking: the cell shows as f among the foregrounds and as
  // B in the last block.
  screen.set_colour(15 + 16, 4);
  screen.print("\x01", false);
  screen.move_cursor(2, 80);
  screen.set_colour(10, 1);
  screen.print("\xDA", false);
  return screen;
}

TEST(GoldenScreenTest, GlyphsThenForegroundsThenBackgroundsThenBlinking) {
  const std::vector<std::string> lines = lines_of(golden_text(marked_screen()));
  // Four blocks of a heading and 25 rows: 4 * 26 = 104. A heading's index plus 2 is therefore row
  // 2 of its block.
  ASSERT_EQ(lines.size(), 104u);
  EXPECT_EQ(lines[0], "glyphs");
  EXPECT_EQ(lines[2], "  \u263A" + std::string(76, ' ') + "\u250C");
  EXPECT_EQ(lines[26], "foreground");
  EXPECT_EQ(lines[28], "77f" + std::string(76, '7') + "a");
  EXPECT_EQ(lines[52], "background");
  EXPECT_EQ(lines[54], "004" + std::string(76, '0') + "1");
  EXPECT_EQ(lines[78], "blink (B: blinking)");
  EXPECT_EQ(lines[80], "..B" + std::string(77, '.'));
}

TEST(GoldenScreenTest, AColourAloneThatDiffersIsNamedByItsBlockAndRow) {
  const platform::TempFolder folder;
  const auto golden = (folder / "screen.txt").string();
  // Holds only while OMBRELIX_UPDATE_GOLDEN is not 1 in the environment; otherwise the call would
  // write the file and succeed.
  EXPECT_FALSE(matches_golden(marked_screen(), golden));  // no file yet
  const std::string message = matches_golden(marked_screen(), golden).message();
  EXPECT_NE(message.find("OMBRELIX_UPDATE_GOLDEN=1"), std::string::npos) << message;

  folder.write("screen.txt", golden_text(marked_screen()));
  EXPECT_TRUE(matches_golden(marked_screen(), golden));
  platform::ScreenModel recoloured = marked_screen();
  recoloured.move_cursor(2, 3);
  recoloured.set_colour(15, 4);  // the same, without blinking
  recoloured.print("\x01", false);
  const auto result = matches_golden(recoloured, golden);
  EXPECT_FALSE(result);
  // The line break after the 3 keeps columns 30 to 39 from matching.
  EXPECT_NE(std::string(result.message()).find("blink (B: blinking) row 2 from column 3\n"),
            std::string::npos)
      << result.message();
  EXPECT_EQ(std::string(result.message()).find("glyphs row"), std::string::npos);
}

// The glyph rows are UTF-8, several bytes to a cell: the column counts cells.
TEST(GoldenScreenTest, AGlyphThatDiffersIsNamedByItsCell) {
  const platform::TempFolder folder;
  folder.write("screen.txt", golden_text(marked_screen()));
  platform::ScreenModel changed = marked_screen();
  changed.move_cursor(2, 80);
  changed.set_colour(10, 1);
  changed.print("\xBF", false);  // the other corner
  const auto result = matches_golden(changed, (folder / "screen.txt").string());
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("glyphs row 2 from column 80\n"), std::string::npos)
      << result.message();
}

}  // namespace
}  // namespace ombrelix::testing
