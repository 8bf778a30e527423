/*
 * Renders models and frames to bytes, feeds those bytes to an in-process terminal emulator, and
 * compares the emulator's cells with the source through differences(). The renderer sends changes
 * against what it sent before, so its output has to reach the emulator once and in order for the
 * two to agree. The fixture holds one such UTF-8 pair per test, while the ASCII tests and the
 * notice-wrapping test build pairs of their own. Some tests also inspect the bytes, because a
 * correct picture alone would not show stray control bytes or needless repainting.
 */
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/model_drawing.h"
#include "support/vterm_screen.h"

namespace ombrelix::platform::terminal {
namespace {

// Renders into an in-process terminal emulator that starts blank, as the renderer's first
// paint leaves any terminal.
class RendererTest : public ::testing::Test {
 protected:
  void show(const ScreenModel& model) { shown_.feed(renderer_.render(model)); }
  void show(const Frame& frame) { shown_.feed(renderer_.render(frame)); }

  Renderer renderer_{GlyphSet::kUtf8};
  VtermScreen shown_;
};

TEST_F(RendererTest, RandomFramesShowEveryCellAsTheModelHoldsIt) {
  // The fixed seed repeats the same edits on each run with the same standard library, so a frame
  // number in a failure message can be reached again.
  std::mt19937 random(437);
  ScreenModel model;
  for (int frame = 0; frame < 400; ++frame) {
    const int edits = std::uniform_int_distribution(1, 30)(random);
    for (int edit = 0; edit < edits; ++edit) {
      // Foregrounds 16 to 31 are the blinking forms of 0 to 15, as the colour-pair test below uses
      // them.
      model.set_colour(std::uniform_int_distribution(0, 31)(random),
                       std::uniform_int_distribution(0, 15)(random));
      model.move_cursor(std::uniform_int_distribution(1, 25)(random),
                        std::uniform_int_distribution(1, 80)(random));
      // Up to 90 characters is more than a row of 80 holds, so a print can run past the right edge
      // even from column 1.
      std::string text(std::uniform_int_distribution(0, 90)(random), ' ');
      for (char& c : text)
        c = static_cast<char>(std::uniform_int_distribution(0, 255)(random));
      model.print(text, std::uniform_int_distribution(0, 1)(random) == 1);
      // One edit in 201 clears the model, about thirty times over the roughly 6,200 edits, so most
      // frames build on what earlier ones left.
      if (std::uniform_int_distribution(0, 200)(random) == 0)
        model.clear();
    }
    show(model);
    const std::string mismatches = differences(model, shown_);
    ASSERT_EQ(mismatches, "") << "frame " << frame;
  }
}

TEST_F(RendererTest, EveryCodePageGlyphShowsAsItsGraphicFormAndNeverAsAControlByte) {
  Frame frame;
  for (int code = 0; code < 256; ++code) {
    // Cells are stored row by row, 80 to a row, so the 256 codes fill rows 1 to 3 and the first 16
    // columns of row 4.
    frame.cells[static_cast<std::size_t>(code)] = Cell{static_cast<std::uint8_t>(code), {}};
  }
  const std::string bytes = renderer_.render(frame);
  shown_.feed(bytes);
  EXPECT_EQ(differences(frame, shown_), "");

  // Control bytes only ever start an escape sequence.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below 0x20
    // without this cast.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    EXPECT_FALSE((byte < 0x20 && byte != 0x1B) || byte == 0x7F)
        << "byte " << int{byte} << " at " << i;
  }
  const struct {
    std::uint8_t glyph;
    char32_t shown;
  } anchors[] = {{0x01, U'\u263A'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'}, {0xDB, U'\u2588'},
                 {0xC4, U'\u2500'}, {0xF9, U'\u2219'}, {0xFD, U'\u00B2'}, {0x00, U' '}};
  for (const auto& anchor : anchors) {
    // Turns the cell index back into a position counted from 1: 0xDB is 219, which gives row 219 /
    // 80 + 1 = 3 and column 219 % 80 + 1 = 60.
    EXPECT_EQ(shown_.cell(anchor.glyph / 80 + 1, anchor.glyph % 80 + 1).character, anchor.shown)
        << int{anchor.glyph};
  }
}

TEST_F(RendererTest, EveryColourPairWithAndWithoutBlinkShowsInItsOwnColours) {
  ScreenModel model;
  int column = 1;
  int row = 1;
  for (int blink = 0; blink < 2; ++blink) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      for (int background = 0; background < 8; ++background) {
        // The block shows the foreground alone and the X below it shows both colours. The 2 x 16 x
        // 8 = 256 combinations take three full pairs of rows and 16 columns of a fourth, hence the
        // step of two rows.
        put(model, row, column, "\xDB", foreground + 16 * blink, background);
        put(model, row + 1, column, "X", foreground + 16 * blink, background);
        if (++column > 80) {
          column = 1;
          row += 2;
        }
      }
    }
  }
  show(model);
  EXPECT_EQ(differences(model, shown_), "");
  // Backgrounds change fastest, so column 2 holds foreground 0 on background 1, and column 9,
  // after eight backgrounds, holds foreground 1.
  EXPECT_EQ(shown_.cell(1, 2).background, 1);  // blue, not the terminal's 4
  EXPECT_EQ(shown_.cell(1, 9).foreground, 1);
}

TEST_F(RendererTest, WritesInTheLastColumnAndRowNeitherWrapNorScroll) {
  ScreenModel model;
  // This row is the witness for scrolling: a scroll caused by the write to cell (25, 80) would
  // push it off the screen.
  put(model, 1, 1, "top row stays");
  put(model, 24, 75, "ABCDEF");
  put(model, 25, 75, "UVWXYZ");
  show(model);
  EXPECT_EQ(differences(model, shown_), "");
  // The model's cursor rests one past the last column after a full row. The terminal has no column
  // 81, so its cursor stands in column 80.
  EXPECT_EQ(model.cursor_column(), 81);
  EXPECT_EQ(shown_.cursor_row(), 25);
  EXPECT_EQ(shown_.cursor_column(), 80);
  EXPECT_EQ(shown_.cell(25, 80).character, U'Z');
  EXPECT_EQ(shown_.cell(1, 1).character, U't');
}

TEST_F(RendererTest, SendsOnlyWhatChangedAndNothingForAnUnchangedScreen) {
  ScreenModel model;
  put(model, 3, 3, "hello");
  show(model);
  EXPECT_EQ(renderer_.render(model), "");

  put(model, 10, 40, "!", 14, 1);
  const std::string change = renderer_.render(model);
  shown_.feed(change);
  EXPECT_EQ(differences(model, shown_), "");
  EXPECT_LT(change.size(), 60u) << change;
  EXPECT_EQ(change.find("\x1b[2J"), std::string::npos);

  model.move_cursor(5, 5);
  const std::string cursor_only = renderer_.render(model);
  // The exact match also rules out hiding and showing the cursor, or setting colours, when nothing
  // but the cursor has moved.
  EXPECT_EQ(cursor_only, "\x1b[5;5H");
}

TEST_F(RendererTest, ATooSmallTerminalShowsANoticeAndTheWholeScreenOnceItIsBigEnough) {
  ScreenModel model;
  put(model, 25, 1, "bottom row", 15, 4);
  put(model, 1, 70, "right edge", 14, 1);
  show(model);

  // The emulator and the renderer do not know of each other, so both have to be told the size. It
  // is given as rows, then columns, while the notice names the columns first.
  shown_.resize(20, 70);
  renderer_.resize({20, 70});
  show(model);
  const std::string notice = Renderer::too_small_notice({20, 70});
  EXPECT_EQ(notice, "Ombrelix needs a terminal of at least 80 x 25; this one is 70 x 20");
  EXPECT_NE(shown_.row_text(10).find(notice), std::string::npos) << shown_.text();
  EXPECT_EQ(renderer_.render(model), "") << "the notice is sent once";

  // What the terminal dropped while small comes back with a full repaint.
  shown_.resize(25, 80);
  renderer_.resize({25, 80});
  show(model);
  EXPECT_EQ(differences(model, shown_), "");
}

TEST_F(RendererTest, InvalidatingRepaintsEveryCellOverWhateverTheTerminalShows) {
  ScreenModel model;
  put(model, 12, 30, "kept", 10, 2);
  show(model);
  shown_.feed("\x1b[0m\x1b[2Jstray text from elsewhere");
  // Proves that the stray text really spoiled the screen; otherwise the last check could pass
  // without any repaint.
  ASSERT_NE(differences(model, shown_), "");
  renderer_.invalidate();
  show(model);
  EXPECT_EQ(differences(model, shown_), "");
}

TEST(RendererAsciiTest, WithoutUtf8EveryGlyphIsOnePrintableAsciiCharacter) {
  Renderer renderer(GlyphSet::kAscii);
  VtermScreen shown;
  Frame frame;
  for (int code = 0; code < 256; ++code) {
    frame.cells[static_cast<std::size_t>(code)] = Cell{static_cast<std::uint8_t>(code), {}};
  }
  const std::string bytes = renderer.render(frame);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    EXPECT_TRUE(value == 0x1B || (value >= 0x20 && value < 0x7F)) << int{value};
  }
  shown.feed(bytes);
  for (int code = 0; code < 256; ++code) {
    const char32_t character = shown.cell(code / 80 + 1, code % 80 + 1).character;
    EXPECT_TRUE(character >= 0x20 && character < 0x7F) << code;
  }
  EXPECT_EQ(shown.cursor_row(), 1);
  EXPECT_EQ(shown.cursor_column(), 1);
}

TEST(RendererAsciiTest, WithoutUtf8GlyphsBecomeReadableAsciiStandIns) {
  Renderer renderer(GlyphSet::kAscii);
  VtermScreen shown;
  ScreenModel model;
  put(model, 1, 1, "\xDB\xC4\xB3\xC5\xC3\xB8\xDF\xF9\xFD\xF8\x82\x1B", 14, 1);
  const std::string bytes = renderer.render(model);
  for (const char byte : bytes)
    EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
  shown.feed(bytes);
  EXPECT_EQ(shown.row_text(1).substr(0, 12), " -|+++\".2oe<");
  // A full block has no ASCII form, so it is sent as a blank in reverse video, which fills the
  // cell with its foreground colour. The next cell must have reverse switched off again.
  const VtermScreen::ShownCell block = shown.cell(1, 1);
  EXPECT_TRUE(block.reverse);
  EXPECT_EQ(block.foreground, 14);
  EXPECT_EQ(block.background, 1);
  EXPECT_FALSE(shown.cell(1, 2).reverse);
}

// Down to 20 x 5 the notice is shown whole, every line within the width, breaking after its
// semicolon and between words, never inside a size.
TEST_F(RendererTest, TheTooSmallNoticeWrapsToFitDownToTwentyByFive) {
  // The notice is 66 characters long at 60 columns, with 46 up to the semicolon, so 45 columns is
  // one too few even for that first part. The 79 x 24 case misses by one each way, and 200 x 3 is
  // short of rows alone.
  for (const TerminalSize size :
       {TerminalSize{5, 20}, TerminalSize{8, 30}, TerminalSize{6, 45}, TerminalSize{20, 60},
        TerminalSize{24, 79}, TerminalSize{3, 200}}) {
    const std::string where = std::to_string(size.columns) + " x " + std::to_string(size.rows);
    Renderer renderer(GlyphSet::kUtf8);
    VtermScreen shown(size.rows, size.columns);
    renderer.resize(size);
    shown.feed(renderer.render(ScreenModel()));
    std::vector<std::string> lines;
    for (int row = 1; row <= size.rows; ++row) {
      std::string line = shown.row_text(row);
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos)
        continue;
      // Strips the padding on both sides: with text in positions 2 to 3 the length is 3 - 2 + 1 =
      // 2.
      lines.push_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
    }
    std::string joined;
    for (const std::string& line : lines)
      joined += (joined.empty() ? "" : " ") + line;
    // Joining with single blanks restores the notice only if every break fell on a blank; a break
    // inside a word would leave an extra one.
    EXPECT_EQ(joined, Renderer::too_small_notice(size)) << where;
    for (const std::string& line : lines) {
      EXPECT_FALSE(line.ends_with(" x") || line.starts_with("x ")) << where << ": " << line;
      const bool holds_semicolon = line.find("25;") != std::string::npos;
      EXPECT_TRUE(lines.size() == 1 || !holds_semicolon || line.ends_with("25;"))
          << where << ": " << line;
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform::terminal
