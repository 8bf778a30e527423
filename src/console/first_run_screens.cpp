/*
 * Asks for consent to the disclaimer, then shows the messages of the first setup. One table of
 * lines serves both the screen and the plain-text disclaimer. The setup's messages share row 10,
 * which the result panel does not clear between its sides, so each has to cover or blank the one
 * before it.
 */
#include "console/first_run_screens.h"

#include <array>
#include <string>
#include <string_view>

#include "console/panels.h"
#include "platform/key.h"

namespace ombrelix::console {
namespace {

struct DisclaimerLine {
  int row;
  int column;
  int colour;
  std::string_view text;
};

constexpr int kHeading = 11;
constexpr int kBody = 2;
constexpr int kQuestionRow = 19;

constexpr int kSetupMessageRow = 10;
constexpr int kSetupMessageColumn = 27;

// Rows must ascend and the question must come last: disclaimer_text works out blank lines from the
// gaps between rows and stops at the question's row.
constexpr std::array<DisclaimerLine, 10> kDisclaimer = {{
    {6, 10, kHeading, "                           DISCLAIMER"},
    {8, 9, kBody, " THIS SOFTWARE AND ACCOMPANYING WRITTEN MATERIALS ARE PROVIDED"},
    {9, 9, kBody, " ''AS IS'' WITHOUT WARRANTY OF ANY KIND. THE AUTHOR WILL NOT BE"},
    {10, 9, kBody, " LIABLE FOR ANY SPECIAL, INCIDENTAL, CONSEQUENTIAL,INDIRECT OR"},
    {11, 9, kBody, " SIMILAR DAMAGES DUE TO LOSS OF DATA OR ANY OTHER REASON."},
    {12, 9, kBody, " THE PERSON USING THIS SOFTWARE BEARS ALL THE RISK AS TO THE"},
    {13, 9, kBody, " QUALITY AND PERFORMANCE OF THE SOFTWARE."},
    {15, 9, kBody, " USE OF THIS PROGRAM CONSTITUTES AGREEMENT ON THE PART OF THE"},
    {16, 9, kBody, " USER TO THIS DISCLAIMER."},
    {kQuestionRow, 9, kHeading, " PRESS ANY KEY TO START PROGRAM, PRESS ESCAPE TO QUIT."},
}};

}  // namespace

bool disclaimer_accepted(platform::Services& services) {
  inner_panel_clear(services);
  for (const DisclaimerLine& line : kDisclaimer) {
    draw(services, line.colour, 0, line.row, line.column, line.text);
  }
  // Read key gives character 0 for a function or cursor key, so only Escape itself quits.
  const std::string answer = services.read_key();
  return answer != std::string(1, static_cast<char>(platform::kEscape));
}

std::string disclaimer_text() {
  std::string text;
  int last_row = kDisclaimer.front().row;
  for (const DisclaimerLine& line : kDisclaimer) {
    if (line.row == kQuestionRow)
      break;
    // Going from row 6 to row 8 leaves one row empty and adds one blank line; a wider gap would
    // still add only one.
    if (line.row > last_row + 1)
      text += '\n';
    last_row = line.row;
    // Cuts the indent. A text of nothing but spaces would make substr throw, so each line needs a
    // visible character.
    text += line.text.substr(line.text.find_first_not_of(' '));
    text += '\n';
  }
  return text;
}

void show_setup_starting(platform::Services& services) {
  inner_panel_clear(services);
  result_panel(services);
  draw(services, 4, 0, 5, 10, run_of(kHorizontal, 62));
  draw(services, 10, 0, kSetupMessageRow, kSetupMessageColumn, "    starting first setup ...  ");
}

void show_system_mirrored(platform::Services& services) {
  result_panel(services);
  // Blanks columns 12 to 69, which stays inside the panel's sides at 10 and 71.
  draw(services, 0, 0, 18, 12, std::string(58, ' '));
  draw(services, 10, 0, kSetupMessageRow, kSetupMessageColumn,
       "  Windows system mirrored.           ");
}

void show_setup_complete(platform::Services& services) {
  // The blanks go first because the next text starts at column 33 and would leave the start of the
  // old message, from column 27, standing.
  draw(services, 0, 0, kSetupMessageRow, kSetupMessageColumn, std::string(37, ' '));
  draw(services, 12, 0, kSetupMessageRow, 33, "Process complete.");
  draw(services, 2, 0, 12, 23, "Log files saved to c:\\windows\\ombrelix");
}

}  // namespace ombrelix::console
