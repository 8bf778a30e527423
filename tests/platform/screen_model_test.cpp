/*
 * Checks the rules of ScreenModel, a grid of 25 rows and 80 columns counted from 1, with a cursor,
 * a current colour and a version number. A test usually places the cursor, prints, and reads cells
 * and cursor back. Rows 1 to 24 scroll, while row 25 stands apart and can show a message over its
 * old cells. Where the model has a quick way to draw, the same work is done step by step on a
 * second model, and same_model must find the two alike.
 */
#include "platform/screen_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/error.h"
#include "support/case_names.h"
#include "support/error_of.h"
#include "support/screen_check.h"

namespace ombrelix::platform {
namespace {

// Gives one byte per cell, the glyph's code and not UTF-8, so the text is 80 bytes long and can be
// compared with padded.
std::string row_text(const ScreenModel& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += static_cast<char>(screen.cell(row, column).glyph);
  }
  return text;
}

// Cells that were never printed on hold a space, which is why expected rows are filled up with
// spaces. Text longer than 80 would be cut.
std::string padded(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

// Every row 1-25 starts with its own letter, so a scroll shows which rows moved.
void label_rows(ScreenModel& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    screen.move_cursor(row, 1);
    // Row 1 gets A, row 24 X and row 25 Y. No line end is printed, because on rows 24 and 25 it
    // would scroll away labels already written. The cursor is left in row 25, column 2.
    screen.print(std::string(1, static_cast<char>('A' + row - 1)), false);
  }
}

// Column 81 is a valid cursor place here: the row is full and the next character has yet to decide
// where it goes.
struct Position {
  int row;
  int column;
};

// Text that does not fit in the rest of the row starts on the next one, unless the cursor is in
// column 1. From column 60 there are 21 places, 60 to 80, so 21 characters stay and 22 move. From
// column 1 a text of 100 fills row 3 and puts 20 on row 4, which leaves the cursor in column 21.
TEST(ScreenModelPrintTest, PlacesTextByTheFitTest) {
  const struct {
    const char* name;
    Position start;
    std::size_t length;
    bool end_line;
    Position first_glyph;
    Position cursor;
  } cases[] = {
      {"80 chars from column 1 with end line", {23, 1}, 80, true, {23, 1}, {24, 1}},
      {"80 chars from column 1 without end line", {23, 1}, 80, false, {23, 1}, {23, 81}},
      {"30 chars at column 60 move first", {5, 60}, 30, false, {6, 1}, {6, 31}},
      {"21 chars at column 60 fit exactly", {5, 60}, 21, false, {5, 60}, {5, 81}},
      {"22 chars at column 60 do not", {5, 60}, 22, true, {6, 1}, {7, 1}},
      {"longer than a row from column 1 wraps", {3, 1}, 100, false, {3, 1}, {4, 21}},
      {"empty text with end line", {3, 40}, 0, true, {3, 40}, {4, 1}},
      {"on row 25 a fitting text stays there", {25, 1}, 10, false, {25, 1}, {25, 11}},
  };
  for (const auto& c : cases) {
    ScreenModel screen;
    screen.move_cursor(c.start.row, c.start.column);
    screen.print(std::string(c.length, 'x'), c.end_line);
    EXPECT_EQ(screen.cursor_row(), c.cursor.row) << c.name;
    EXPECT_EQ(screen.cursor_column(), c.cursor.column) << c.name;
    // Empty text writes no glyph, so only its cursor is checked.
    if (c.length > 0) {
      EXPECT_EQ(screen.cell(c.first_glyph.row, c.first_glyph.column).glyph, 'x') << c.name;
    }
  }
}

// The full row leaves the cursor in column 81 of row 23, and the line end then goes to row 24
// once. A wrap followed by a separate line end would step twice and scroll, turning the A in row 1
// into B.
TEST(ScreenModelPrintTest, EightyCharactersOnRow23DoNotScroll) {
  ScreenModel screen;
  label_rows(screen);
  screen.move_cursor(23, 1);
  screen.print(std::string(80, '#'), true);
  EXPECT_EQ(row_text(screen, 1), padded("A"));
  EXPECT_EQ(row_text(screen, 23), std::string(80, '#'));
  EXPECT_EQ(row_text(screen, 24), padded("X"));
}

TEST(ScreenModelPrintTest, ColumnEightyOneResolvesOnTheNextCharacter) {
  ScreenModel screen;
  screen.move_cursor(10, 80);
  screen.print("A", false);
  // Filling column 80 does not move to row 11 yet; only the B does that.
  EXPECT_EQ(screen.cursor_row(), 10);
  EXPECT_EQ(screen.cursor_column(), 81);
  screen.print("B", false);
  EXPECT_EQ(screen.cell(10, 80).glyph, 'A');
  EXPECT_EQ(screen.cell(11, 1).glyph, 'B');
  EXPECT_EQ(screen.cursor_row(), 11);
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(ScreenModelPrintTest, LineEndOnRow24Or25ScrollsRowsOneTo24) {
  for (const int row : {24, 25}) {
    ScreenModel screen;
    label_rows(screen);
    // Set after the labels, so colour 15 on 1 in row 24 can only come from the blank row that
    // scrolling brings in.
    screen.set_colour(15, 1);
    screen.move_cursor(row, 5);
    screen.line_end();
    // Each row takes over the one below it, so B arrives in row 1 and X in row 23. Row 25 keeps
    // its Y, and the cursor goes to row 24 even when it was on row 25.
    EXPECT_EQ(row_text(screen, 1), padded("B")) << row;
    EXPECT_EQ(row_text(screen, 23), padded("X")) << row;
    EXPECT_EQ(row_text(screen, 24), padded("")) << row;
    EXPECT_EQ(screen.cell(24, 1).attribute, (Attribute{15, 1, false})) << row;
    EXPECT_EQ(row_text(screen, 25), padded("Y")) << row;
    EXPECT_EQ(screen.cursor_row(), 24) << row;
    EXPECT_EQ(screen.cursor_column(), 1) << row;
  }
}

TEST(ScreenModelPrintTest, WritesInTheCurrentColour) {
  ScreenModel screen;
  screen.set_colour(14, 4);
  screen.print("hi", false);
  EXPECT_EQ(screen.cell(1, 1), (Cell{'h', Attribute{14, 4, false}}));
  // The cell after the text keeps the colour of a new model, 7 on 0, since setting a colour
  // changes no cells.
  EXPECT_EQ(screen.cell(1, 3), (Cell{' ', Attribute{7, 0, false}}));
}

// Tab stops are eight columns apart, at 1, 9, 17 and so on, and a tab near the edge stops in
// column 81. Cursor right and left step over the row's edge to the neighbouring row, but not past
// row 24 column 80 or row 1 column 1, where they do nothing. The last case prints three glyphs,
// which moves the cursor by three columns.
TEST(ScreenModelControlTest, ControlCharactersActInsteadOfPrinting) {
  const struct {
    const char* name;
    Position start;
    std::string text;
    Position cursor;
  } cases[] = {
      {"bell", {5, 10}, "\a", {5, 10}},
      {"tab from column 1", {5, 1}, "\t", {5, 9}},
      {"tab from column 5", {5, 5}, "\t", {5, 9}},
      {"tab from a tab stop writes a full tab", {5, 9}, "\t", {5, 17}},
      {"tab from column 80", {5, 80}, "\t", {5, 81}},
      {"line feed", {5, 10}, "\n", {6, 1}},
      {"carriage return", {5, 10}, "\r", {6, 1}},
      {"home", {5, 10}, "\v", {1, 1}},
      {"right", {5, 10}, "\x1c", {5, 11}},
      {"right from column 80", {5, 80}, "\x1c", {6, 1}},
      {"right from column 80 of row 24", {24, 80}, "\x1c", {24, 80}},
      {"left", {5, 10}, "\x1d", {5, 9}},
      {"left from column 1", {5, 1}, "\x1d", {4, 80}},
      {"left from column 1 of row 1", {1, 1}, "\x1d", {1, 1}},
      {"up", {5, 10}, "\x1e", {4, 10}},
      {"up from row 1", {1, 10}, "\x1e", {1, 10}},
      {"down", {5, 10}, "\x1f", {6, 10}},
      {"down from row 24", {24, 10}, "\x1f", {24, 10}},
      {"other codes below 32 are glyphs", {5, 10}, "\x01\x1b\x08", {5, 13}},
  };
  for (const auto& c : cases) {
    ScreenModel screen;
    screen.move_cursor(c.start.row, c.start.column);
    screen.print(c.text, false);
    EXPECT_EQ(screen.cursor_row(), c.cursor.row) << c.name;
    EXPECT_EQ(screen.cursor_column(), c.cursor.column) << c.name;
  }
}

TEST(ScreenModelControlTest, OnlyTabAndOtherGlyphsReachTheCells) {
  ScreenModel screen;
  screen.set_colour(2, 3);
  screen.move_cursor(5, 1);
  // After the a, the bell does not move, and right and left cancel out, so the tab starts in
  // column 2. It writes blanks up to column 8, and b lands in column 9.
  screen.print("a\a\x1c\x1d\tb\x1b", false);
  EXPECT_EQ(row_text(screen, 5), padded("a       b\x1b"));
  EXPECT_EQ(screen.cell(5, 2).attribute, (Attribute{2, 3, false}));  // the tab's blank
  EXPECT_EQ(screen.take_bells(), 1);
  // Taking the bells sets their count back to zero.
  EXPECT_EQ(screen.take_bells(), 0);
}

TEST(ScreenModelControlTest, LineEndCharacterInColumn81EndsTheLineOnce) {
  ScreenModel screen;
  screen.move_cursor(3, 1);
  // The x's leave the cursor in column 81 of row 3. The line end uses up that pending wrap, so the
  // cursor reaches row 4 and not row 5. With two line feeds after a full row 4 it reaches row 6.
  screen.print(std::string(80, 'x') + "\r", false);
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 1);
  screen.print(std::string(80, 'y') + "\n\n", false);
  EXPECT_EQ(screen.cursor_row(), 6);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(ScreenModelControlTest, TabInColumn81WrapsLikeAnyBlank) {
  ScreenModel screen;
  screen.move_cursor(3, 1);
  // The wrap comes first, then the tab counts from column 1 of row 4 and ends in column 9.
  screen.print(std::string(80, 'x') + "\t", false);
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 9);
}

TEST(ScreenModelControlTest, FormFeedClearsRowsOneTo24Only) {
  ScreenModel screen;
  label_rows(screen);
  screen.set_colour(1, 6);
  // Unlike clear, which also blanks row 25, this leaves the last row's Y. Both send the cursor to
  // row 1, column 1.
  screen.print("\f", false);
  EXPECT_EQ(row_text(screen, 1), padded(""));
  EXPECT_EQ(row_text(screen, 24), padded(""));
  EXPECT_EQ(screen.cell(24, 80).attribute, (Attribute{1, 6, false}));
  EXPECT_EQ(row_text(screen, 25), padded("Y"));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// The foreground's lower four bits are the colour and 16 adds blinking; the background keeps only
// its lower three bits. So 23 on 9 becomes 7 on 1, blinking, since 23 is 16 + 7 and 9 is 8 + 1.
TEST(ScreenModelColourTest, BuildsTheAttributeFromTheNumbersBits) {
  const struct {
    int foreground;
    int background;
    Attribute attribute;
  } cases[] = {
      {0, 0, {0, 0, false}},   {15, 7, {15, 7, false}}, {16, 0, {0, 0, true}},
      {31, 15, {15, 7, true}}, {23, 9, {7, 1, true}},   {8, 8, {8, 0, false}},
  };
  for (const auto& c : cases) {
    ScreenModel screen;
    screen.set_colour(c.foreground, c.background);
    EXPECT_EQ(screen.colour(), c.attribute) << c.foreground << " on " << c.background;
  }
}

TEST(ScreenModelColourTest, OutOfRangeRaisesIllegalFunctionCall) {
  const std::pair<int, int> cases[] = {{-1, 0}, {32, 0}, {0, -1}, {0, 16}};
  for (const auto& [foreground, background] : cases) {
    ScreenModel screen;
    // A colour unlike that of a new model, to show that a refused call leaves the current one
    // alone.
    screen.set_colour(4, 2);
    try {
      screen.set_colour(foreground, background);
      ADD_FAILURE() << foreground << " on " << background << " was accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), kIllegalFunctionCall);
    }
    EXPECT_EQ(screen.colour(), (Attribute{4, 2, false}));
  }
}

TEST(ScreenModelCursorTest, MoveOutsideTheScreenRaisesIllegalFunctionCall) {
  // Column 81 is refused here although printing can lead there.
  const std::pair<int, int> cases[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  for (const auto& [row, column] : cases) {
    ScreenModel screen;
    try {
      screen.move_cursor(row, column);
      ADD_FAILURE() << row << "," << column << " was accepted";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), kIllegalFunctionCall);
    }
  }
  ScreenModel screen;
  screen.move_cursor(25, 80);
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 80);
}

TEST(ScreenModelTest, ClearFillsAllRowsInTheCurrentColour) {
  ScreenModel screen;
  label_rows(screen);
  screen.set_colour(20, 3);
  screen.clear();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // 20 is 16 + 4, so the foreground is 4 and blinks. The assert stops at the first wrong cell
      // instead of reporting up to 2000 of them.
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', Attribute{4, 3, true}}))
          << row << "," << column;
    }
  }
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

// The last row shows one message at a time over what it held, which comes back when asked;
// after a clear there is nothing older to bring back.
TEST(ScreenModelTest, TheLastRowTakesAMessageAndGetsItsCellsBack) {
  ScreenModel screen;
  screen.set_colour(3, 3);
  screen.clear();
  label_rows(screen);
  const Cell before = screen.cell(25, 1);
  screen.replace_last_row("first", Attribute{7, 0, false});
  // A second message without a restore in between must not count the first as the row's old
  // content, or the Y would be lost.
  screen.replace_last_row("second\x1b", Attribute{7, 0, false});
  EXPECT_EQ(row_text(screen, 25), padded("second\x1b"));
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', Attribute{7, 0, false}}));
  // This is where label_rows left the cursor; neither message moves it or changes the colour.
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 2);
  EXPECT_EQ(screen.colour(), (Attribute{3, 3, false}));
  screen.restore_last_row();
  EXPECT_EQ(screen.cell(25, 1), before);
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', Attribute{3, 3, false}}));

  screen.replace_last_row("third", Attribute{7, 0, false});
  screen.set_colour(1, 1);
  // The clear drops the cells kept under the third message. If they were still kept, the restore
  // would bring back the Y in the old colour 3 on 3.
  screen.clear();
  screen.restore_last_row();
  EXPECT_EQ(screen.cell(25, 1), (Cell{' ', Attribute{1, 1, false}}));
}

TEST(ScreenModelTest, VersionGrowsWithEveryChange) {
  ScreenModel screen;
  auto last = screen.version();
  // Each call compares with the version seen by the call before and then takes the new one as its
  // base, so it judges just the step in between.
  const auto changed = [&] {
    const bool grew = screen.version() > last;
    last = screen.version();
    return grew;
  };
  screen.print("a", false);
  EXPECT_TRUE(changed());
  screen.move_cursor(3, 3);
  EXPECT_TRUE(changed());
  // This only moves the cursor up from row 3, so the version has to count cursor moves as well as
  // changed cells.
  screen.print("\x1e", false);
  EXPECT_TRUE(changed());
  screen.line_end();
  EXPECT_TRUE(changed());
  screen.clear();
  EXPECT_TRUE(changed());
  // Nothing happened since the last call, so asking for the version does not itself raise it.
  EXPECT_FALSE(changed());
}

TEST(ScreenModelTest, DumpsTheGlyphsAsUtf8Lines) {
  ScreenModel screen;
  screen.print("\xdb\x01 ok", false);
  const std::string dump = screen.dump_text();
  // Glyph codes appear as their code page 437 characters, 0xdb as a block and 1 as a face. Five
  // glyphs and 75 spaces make up the row, and the last row ends with a newline too.
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "█☺ ok" + std::string(75, ' '));
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), kScreenRows);
}

// Print writes runs of glyphs at once; it must leave every model as printing one character
// after the other does: texts of glyphs and control characters, short and longer than a row,
// from every kind of cursor place (column 81 and the scrolling rows included).
TEST(ScreenModelPrintTest, RunsOfGlyphsLeaveTheModelOfTheStepwisePrint) {
  // The order matters: the first six characters are glyphs, picked by plain through the indexes 0
  // to 5, and the ten control characters follow. The zero byte is added separately because it
  // would end a literal.
  const std::string alphabet =
      std::string("ab\xdb\x1b\xff", 5) + std::string(1, '\0') + "\a\t\n\x0b\f\r\x1c\x1d\x1e\x1f";
  // A fixed seed gives the same texts on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(8);
  // 170 is more than two full rows, so a text can wrap more than once.
  std::uniform_int_distribution<std::size_t> length(0, 170);
  std::uniform_int_distribution<std::size_t> plain(0, 5);
  std::uniform_int_distribution<std::size_t> any(0, alphabet.size() - 1);
  // The 5 percent picks from the whole alphabet, so about 3 percent of the characters are control
  // characters. That leaves runs of glyphs long enough to be written at once.
  std::bernoulli_distribution control(0.05);
  for (const int row : {1, 12, 23, 24, 25}) {
    for (const int column : {1, 2, 40, 79, 80, 81}) {
      for (int text_number = 0; text_number < 40; ++text_number) {
        std::string text(length(random), ' ');
        for (char& character : text)
          character = alphabet[control(random) ? any(random) : plain(random)];
        const bool end_line = text_number % 2 == 0;
        ScreenModel reference;
        label_rows(reference);
        reference.set_colour(27, 5);
        // move_cursor refuses column 81, so the cursor goes to column 80 and one printed glyph
        // takes it over the edge.
        reference.move_cursor(row, std::min(column, kScreenColumns));
        if (column > kScreenColumns)
          reference.print("x", false);
        // Copied once the start is prepared, so both models begin alike.
        ScreenModel screen = reference;
        reference.print_stepwise(text, end_line);
        screen.print(text, end_line);
        ASSERT_TRUE(testing::same_model(screen, reference))
            << "from " << row << "," << column << ", " << text.size() << " characters";
      }
    }
  }
}

// The one-glyph lines and columns take a short way wherever they can; every case must leave the
// model, and raise the error, exactly as the cursor moves and prints they stand for. Each
// starts from labelled rows, a blinking colour and the cursor past the right edge.
ScreenModel prepared_screen() {
  ScreenModel screen;
  label_rows(screen);
  screen.set_colour(20, 3);
  screen.move_cursor(7, 80);
  screen.print("x", false);
  return screen;
}

// Every glyph is followed by a line end, so rows 24 and 25 scroll. If move_cursor refuses a row,
// the rows before it are already drawn.
void print_glyph_lines_stepwise(ScreenModel& screen, int column, int top, int bottom, char glyph) {
  for (int row = top; row <= bottom; ++row) {
    screen.move_cursor(row, column);
    screen.print(std::string(1, glyph), true);
  }
}

// With bottom above top no row is drawn at all.
struct GlyphColumnCase {
  std::string name;
  int column;
  int top;
  int bottom;
  char glyph;
};

class ScreenModelGlyphColumnTest : public ::testing::TestWithParam<GlyphColumnCase> {};

TEST_P(ScreenModelGlyphColumnTest, LeavesTheModelOfTheMovesAndPrints) {
  const GlyphColumnCase& c = GetParam();
  // The stepwise way runs first, and whatever error it gives is the one wanted from the quick way.
  ScreenModel reference = prepared_screen();
  const int wanted_error =
      error_of([&] { print_glyph_lines_stepwise(reference, c.column, c.top, c.bottom, c.glyph); });

  ScreenModel column = prepared_screen();
  // A plain char may be signed, which would turn 0xdb into -37; the cast keeps it at 219.
  const auto glyph = static_cast<std::uint8_t>(c.glyph);
  EXPECT_EQ(error_of([&] { column.print_glyph_column(c.column, c.top, c.bottom, glyph); }),
            wanted_error);
  // Compared after an error as well: for rows 22 to 27 the first four are drawn before row 26
  // raises.
  EXPECT_TRUE(testing::same_model(column, reference));

  if (c.top == c.bottom) {
    ScreenModel line = prepared_screen();
    // Row comes before column here, the other way round from print_glyph_column.
    EXPECT_EQ(error_of([&] { line.print_glyph_line(c.top, c.column, glyph); }), wanted_error);
    EXPECT_TRUE(testing::same_model(line, reference));
  }
}

// The cases meet the edges, the scrolling rows, the control characters and places off the screen.
// For rows 21 to 25, rows 24 and 25 scroll once each, so the glyph drawn in row 21 ends up in row
// 19.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenModelGlyphColumnTest,
    ::testing::Values(
        GlyphColumnCase{"a tick", 4, 21, 21, '\xdb'},
        GlyphColumnCase{"a wipe column", 77, 4, 21, '\xdb'},
        GlyphColumnCase{"column 1 from row 1", 1, 1, 1, 'a'},
        GlyphColumnCase{"row 23 in column 80", 80, 23, 23, 'a'},
        GlyphColumnCase{"rows 20 to 23", 80, 20, 23, 'a'},
        GlyphColumnCase{"row 24 scrolls", 40, 24, 24, 'a'},
        GlyphColumnCase{"row 25 scrolls", 40, 25, 25, 'a'},
        GlyphColumnCase{"rows 21 to 25 scroll from 24 on", 9, 21, 25, 'a'},
        GlyphColumnCase{"no rows", 9, 12, 11, 'a'}, GlyphColumnCase{"glyph 0", 30, 5, 5, '\0'},
        GlyphColumnCase{"escape is a glyph", 30, 5, 6, '\x1b'},
        GlyphColumnCase{"glyph 255", 30, 5, 6, '\xff'}, GlyphColumnCase{"bell", 30, 5, 7, '\a'},
        GlyphColumnCase{"tab in column 80", 80, 5, 6, '\t'},
        GlyphColumnCase{"line feed", 30, 5, 6, '\n'}, GlyphColumnCase{"home", 30, 5, 5, '\x0b'},
        GlyphColumnCase{"form feed", 30, 5, 5, '\f'},
        GlyphColumnCase{"carriage return", 30, 5, 5, '\r'},
        GlyphColumnCase{"cursor right in column 80", 80, 5, 6, '\x1c'},
        GlyphColumnCase{"cursor left in column 1", 1, 5, 6, '\x1d'},
        GlyphColumnCase{"cursor up", 30, 5, 6, '\x1e'},
        GlyphColumnCase{"cursor down", 30, 5, 6, '\x1f'}, GlyphColumnCase{"row 0", 4, 0, 0, 'a'},
        GlyphColumnCase{"row 26", 4, 26, 26, 'a'}, GlyphColumnCase{"column 0", 0, 4, 4, 'a'},
        GlyphColumnCase{"column 81", 81, 4, 4, 'a'},
        GlyphColumnCase{"off the screen from row 0", 4, 0, 3, 'a'},
        GlyphColumnCase{"off the screen after row 25", 4, 22, 27, 'a'}),
    testing::NameOfCase{});

}  // namespace
}  // namespace ombrelix::platform
