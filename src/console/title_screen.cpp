/*
 * Paints the opening screen from back to front: each step draws over what the ones before it left,
 * so their order decides what is seen. The backdrop clears the screen and must come first; the
 * frames, troughs, result panel and logo follow. After a pause the inner panel is cleared, and the
 * scan panel and the animation take its place.
 */
#include "console/title_screen.h"

#include <string>

#include "console/panels.h"

namespace ombrelix::console {
namespace {

// The sunken look: top and left edges dark, bottom and right edges bright, on cyan.
constexpr int kBackdrop = 3;
constexpr int kShadow = 0;
constexpr int kLight = 11;

constexpr int kLogoBlue = 1;
constexpr int kLogoBright = 9;
constexpr int kLogoText = 7;
constexpr int kLogoGrey = 8;

constexpr int kTitlePause = 2;
constexpr int kStepPause = 1;

// Foreground and background are both 3, so full blocks and blanks look the same; the second clear
// runs with that colour set, and blocks then fill rows 2 to 23 across 80 columns.
void backdrop(platform::Services& services) {
  services.clear_screen();
  services.set_colour(kBackdrop, kBackdrop);
  services.clear_screen();
  block_of(services, 2, 23, 1, 80, kFullBlock);
}

// The black block goes down first, since the rule and sides in colour 4 lie on it: it spans
// columns 9 to 72, the rule columns 10 to 71. The dark and bright edges stand outside it, at
// columns 7 and 74.
void status_panel_frame(platform::Services& services) {
  services.set_colour(0, 0);
  block_of(services, 5, 21, 9, 64, kFullBlock);
  services.set_colour(4, 0);
  services.move_cursor(5, 10);
  services.print(run_of(kHorizontal, 62));
  column_of(services, 10, 6, 18, kHorizontal);
  column_of(services, 71, 6, 18, kHorizontal);
  services.set_colour(kShadow, kBackdrop);
  column_of(services, 7, 4, 21, kVertical);
  services.set_colour(kLight, kBackdrop);
  column_of(services, 74, 4, 21, kVertical);
  services.set_colour(kShadow, kBackdrop);
  cells_of(services, 3, 8, 73, '_');
  services.set_colour(kLight, kBackdrop);
  cells_of(services, 21, 8, 73, '_');
  draw(services, 12, 0, 20, 11, kDonationLine);
}

// Each progress column lies black between a dark edge on its left and a bright one on its
// right, with an underscore above and below.
void progress_trough(platform::Services& services, int column) {
  // For column 77 the dark edge stands at 76 and the bright one at 78.
  services.set_colour(kShadow, kBackdrop);
  column_of(services, column - 1, 3, 22, kVertical);
  services.set_colour(kLight, kBackdrop);
  column_of(services, column + 1, 3, 22, kVertical);
  draw(services, kShadow, kBackdrop, 2, column, "_");
  draw(services, kLight, kBackdrop, 22, column, "_");
}

void progress_troughs(platform::Services& services) {
  // These cells, rows 4 to 21 of columns 4 and 77, are where the progress bar later puts its
  // blocks.
  services.set_colour(0, 0);
  column_of(services, 4, 4, 21, kFullBlock);
  column_of(services, 77, 4, 21, kFullBlock);
  progress_trough(services, 4);
  progress_trough(services, 77);
}

void logo_box(platform::Services& services) {
  services.set_colour(kLogoBlue, kLogoBlue);
  block_of(services, 7, 14, 31, 19, kFullBlock);
  // Background 8 keeps only its lowest bits: dark grey blocks on black.
  services.set_colour(kLogoGrey, kLogoGrey);
  block_of(services, 7, 9, 35, 11, kFullBlock);
  services.set_colour(0, 0);
  block_of(services, 8, 9, 41, 2, kFullBlock);
  draw(services, 0, kLogoBlue, 14, 32, std::string(1, kUpperHalfBlock));
  draw(services, 0, kLogoBlue, 14, 48, std::string(1, kUpperHalfBlock));
  services.set_colour(0, kLogoBlue);
  column_of(services, 33, 11, 14, kVertical);
  services.set_colour(kLogoBright, kLogoBlue);
  column_of(services, 47, 11, 14, kVertical);
  cells_of(services, 10, 34, 46, '_');
  draw(services, kLogoText, kLogoBlue, 12, 34, " OMBRELIX 2.0");
  draw(services, kLogoBright, kLogoBlue, 11, 35, run_of(kBulletOperator, 12));
  draw(services, kLogoBright, kLogoBlue, 13, 35, run_of(kBulletOperator, 8));
  draw(services, kLogoBright, kLogoBlue, 13, 43, kSuperscriptTwo + run_of(kDegree, 3));
  // Replaces the first of the eight bullets laid from column 35.
  draw(services, kLogoText, kLogoBlue, 13, 35, std::string(1, kDownDoubleLeftSingle));
}

// A field of crosses inside the status panel, one text per row.
struct CrossField {
  int colour;
  int top;
  int bottom;
  int left;
  // Counted from left, so kWideField covers columns 20 to 61.
  int width;
};

constexpr CrossField kWideField{1, 7, 15, 20, 42};

void lay(platform::Services& services, const CrossField& field) {
  services.set_colour(field.colour, 0);
  block_of(services, field.top, field.bottom, field.left, field.width, kCross);
}

// Fields that shrink towards the middle, each round covered again by the scan panel.
void animation(platform::Services& services) {
  lay(services, kWideField);
  scan_panel(services);
  services.pause(kStepPause);

  // The second field is one cell smaller on each side, so only a ring of colour 9 is left around
  // it: rows 8 and 14, columns 22 and 59.
  lay(services, {9, 8, 14, 22, 38});
  lay(services, {1, 9, 13, 23, 36});
  scan_panel(services);
  services.pause(kStepPause);

  // The wide field is covered with no pause between, so it shows only as long as the drawing
  // takes.
  lay(services, kWideField);
  scan_panel(services);
  lay(services, {9, 9, 13, 28, 26});
  lay(services, {1, 10, 12, 29, 24});
  scan_panel(services);
  services.pause(kStepPause);

  lay(services, kWideField);
  scan_panel(services);
  lay(services, {9, 10, 12, 34, 13});
  scan_panel(services);
  services.pause(kStepPause);
}

}  // namespace

void show_title_screen(platform::Services& services) {
  backdrop(services);
  status_panel_frame(services);
  progress_troughs(services);
  result_panel(services);
  logo_box(services);
  services.pause(kTitlePause);

  inner_panel_clear(services);
  scan_panel(services);
  services.pause(kStepPause);
  frame_panel(services);

  animation(services);
}

}  // namespace ombrelix::console
