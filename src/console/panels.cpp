/*
 * Draws the panels, notices and the pause that the screens share. Colour is state kept in
 * Services: draw sets it, while the column, cell and block helpers print in whatever colour was
 * set last. The order of calls therefore decides the colours, both within a panel and for what a
 * caller prints next.
 */
#include "console/panels.h"

namespace ombrelix::console {
namespace {

constexpr int kInnerTop = 5;
constexpr int kInnerBottom = 20;
constexpr int kInnerLeft = 9;
constexpr int kInnerWidth = 64;  // columns 9-72

constexpr int kFrameColour = 4;
constexpr int kRuleRow = 5;
constexpr int kLeftSide = 10;
constexpr int kRightSide = 71;
constexpr int kSideTop = 6;
constexpr int kSideBottom = 18;
constexpr int kMidRow = 11;
constexpr int kStubColumn = 40;
constexpr int kDonationRow = 20;
constexpr int kDonationColumn = 11;

// These two colours are the only difference between the scan panel and the result panel.
struct StatusPanelColours {
  int mid;
  int donation;
};
constexpr StatusPanelColours kScanColours{9, 4};
constexpr StatusPanelColours kResultColours{1, 12};

// draw comes first because it sets the colour that the two sides are then printed in.
void frame(platform::Services& services) {
  draw(services, kFrameColour, 0, kRuleRow, kLeftSide, run_of(kHorizontal, 62));
  column_of(services, kLeftSide, kSideTop, kSideBottom, kHorizontal);
  column_of(services, kRightSide, kSideTop, kSideBottom, kHorizontal);
}

void status_panel(platform::Services& services, StatusPanelColours colours) {
  frame(services);
  draw(services, colours.mid, 0, kMidRow, 12, run_of(kHorizontal, 26));
  draw(services, colours.mid, 0, kMidRow, 43, run_of(kHorizontal, 27));
  // The stubs set no colour of their own and take the mid colour from the rules just drawn.
  column_of(services, kStubColumn, 6, 8, kVerticalAndRight);
  column_of(services, kStubColumn, 14, 16, kVerticalAndRight);
  // Stands in the gap between the two rules, which cover columns 12 to 37 and 43 to 69.
  draw(services, colours.mid, 0, kMidRow, kStubColumn, "+");
  draw(services, colours.donation, 0, kDonationRow, kDonationColumn, kDonationLine);
}

}  // namespace

void draw(platform::Services& services, int foreground, int background, int row, int column,
          std::string_view text) {
  services.set_colour(foreground, background);
  services.move_cursor(row, column);
  services.print(text);
}

void column_of(platform::Services& services, int column, int top, int bottom, char glyph) {
  services.print_glyph_column(column, top, bottom, glyph);
}

void cells_of(platform::Services& services, int row, int left, int right, char glyph) {
  for (int column = left; column <= right; ++column)
    services.print_glyph_line(row, column, glyph);
}

void block_of(platform::Services& services, int top, int bottom, int left, int width, char glyph) {
  for (int row = top; row <= bottom; ++row) {
    services.move_cursor(row, left);
    services.print(run_of(glyph, width));
  }
}

void inner_panel_clear(platform::Services& services) {
  // Black blocks on black cover rows 5 to 20 and leave the colour black, so another must be set
  // before printing text that is to be seen.
  services.set_colour(0, 0);
  block_of(services, kInnerTop, kInnerBottom, kInnerLeft, kInnerWidth, kFullBlock);
}

void scan_panel(platform::Services& services) {
  status_panel(services, kScanColours);
}

void result_panel(platform::Services& services) {
  status_panel(services, kResultColours);
}

void frame_panel(platform::Services& services) {
  frame(services);
  draw(services, 12, 0, kDonationRow, kDonationColumn, kDonationLine);
}

void no_changes_notice(platform::Services& services) {
  draw(services, 10, 0, 18, 31, "No changes detected");
  draw(services, 12, 0, kDonationRow, kDonationColumn, kDonationLine);
  services.set_colour(0, 0);
}

void key_pause(platform::Services& services) {
  draw(services, 12, 0, kDonationRow, 10, "Press any key to continue ...");
  // An empty string means no key yet, so this loop holds the program until one comes.
  while (services.poll_key().empty()) {
  }
  // The 29 blanks match the length of the prompt.
  draw(services, 0, 0, kDonationRow, 10, std::string(29, ' '));
}

}  // namespace ombrelix::console
