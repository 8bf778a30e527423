/*
 * Turns a screen into text of four blocks, one character per cell, and compares that text byte for
 * byte with a file kept under tests/. When they differ, both texts are cut into lines again and
 * each unequal line is reported by block, row and column. That report counts on the layout
 * add_block writes: one heading line, then one line per screen row. When the update variable is
 * set, the file is written and nothing is compared.
 */
#include "support/golden_screen.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/cp437.h"
#include "text_lines.h"

namespace ombrelix::testing {
namespace {

constexpr std::string_view kGlyphsHeading = "glyphs";
constexpr std::string_view kForegroundHeading = "foreground";
constexpr std::string_view kBackgroundHeading = "background";
constexpr std::string_view kBlinkHeading = "blink (B: blinking)";
constexpr std::string_view kUpdateVariable = "OMBRELIX_UPDATE_GOLDEN";

// The mask keeps the index within the sixteen digits, whatever the value.
char hex_digit(int value) {
  return "0123456789abcdef"[value & 0x0F];
}

template <typename CellText>
void add_block(std::string& text, std::string_view heading, const platform::ScreenModel& screen,
               CellText cell_text) {
  text.append(heading).append("\n");
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      text += cell_text(screen.cell(row, column));
    text += '\n';
  }
}

using tools::lines_of;

// The column (from 1) of the first character in which two lines of UTF-8 differ.
int first_differing_column(const std::string& line, const std::string& other) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so they leave the column as it is. The
  // corners E2 94 8C and E2 94 90 differ only in their third byte, yet the column is that of the
  // whole character.
  int column = 0;
  for (std::size_t i = 0; i < std::min(line.size(), other.size()); ++i) {
    const bool starts_character = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    column += starts_character ? 1 : 0;
    if (line[i] != other[i])
      return std::max(column, 1);
  }
  // One line is the start of the other, so they differ just past the end of the shorter one.
  return column + 1;
}

// The lines that differ, each under the heading of its block with its row and first column.
std::string differences(const std::string& actual, const std::string& wanted) {
  const std::vector<std::string> got = lines_of(actual);
  const std::vector<std::string> kept = lines_of(wanted);
  std::string report;
  std::string heading;
  int row = 0;
  for (std::size_t i = 0; i < std::max(got.size(), kept.size()); ++i) {
    const std::string line = i < got.size() ? got[i] : "(none)";
    const std::string kept_line = i < kept.size() ? kept[i] : "(none)";
    if (i % (platform::kScreenRows + 1) == 0) {
      heading = line;
      row = 0;
    } else {
      ++row;
    }
    if (line != kept_line)
      report += heading + " row " + std::to_string(row) + " from column " +
                std::to_string(first_differing_column(line, kept_line)) + "\n  shown: " + line +
                "\n   kept: " + kept_line + "\n";
  }
  return report;
}

bool updating() {
  // getenv needs a terminated string, which a string_view does not promise; hence the std::string.
  const char* value = std::getenv(std::string(kUpdateVariable).c_str());
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

std::string golden_text(const platform::ScreenModel& screen) {
  std::string text;
  add_block(text, kGlyphsHeading, screen, [](const platform::Cell& cell) {
    return std::string(platform::cp437_to_utf8(cell.glyph));
  });
  add_block(text, kForegroundHeading, screen,
            [](const platform::Cell& cell) { return hex_digit(cell.attribute.foreground); });
  add_block(text, kBackgroundHeading, screen,
            [](const platform::Cell& cell) { return hex_digit(cell.attribute.background); });
  add_block(text, kBlinkHeading, screen,
            [](const platform::Cell& cell) { return cell.attribute.blink ? 'B' : '.'; });
  return text;
}

::testing::AssertionResult matches_golden(const platform::ScreenModel& screen,
                                          std::string_view golden) {
  // An absolute `golden` replaces the whole path before it, which lets a test keep its file in a
  // temporary folder.
  const std::filesystem::path file = std::filesystem::path(OMBRELIX_SOURCE_DIR) / "tests" / golden;
  const std::string shown = golden_text(screen);
  if (updating()) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // success is returned.
    std::ofstream(file, std::ios::binary) << shown;
    return ::testing::AssertionSuccess() << "wrote " << file.string();
  }
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return ::testing::AssertionFailure()
           << "no golden screen " << file.string() << "; " << kUpdateVariable << "=1 writes it";
  const std::string kept(std::istreambuf_iterator<char>(in), {});
  if (shown == kept)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the screen differs from " << file.string() << " (" << kUpdateVariable
         << "=1 writes it anew when the change is meant):\n"
         << differences(shown, kept);
}

}  // namespace ombrelix::testing
