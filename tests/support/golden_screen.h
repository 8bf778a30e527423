#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/screen_model.h"

// Whole screens compared with the copies kept in the tests' folders. A golden file holds the 25
// rows of glyphs as UTF-8, then the foreground of every cell as a hex digit, its background as a
// digit and whether it blinks (B) or not (.), each block under a heading line.
namespace ombrelix::testing {

// The screen in the form of a golden file.
std::string golden_text(const platform::ScreenModel& screen);

// Whether the screen is the one kept in `golden` (a path under tests/, such as
// "console/golden/title_logo.txt", or an absolute one). With OMBRELIX_UPDATE_GOLDEN=1 in the
// environment the file is written from the screen instead: how a screen that changed on purpose
// gets its new copy.
::testing::AssertionResult matches_golden(const platform::ScreenModel& screen,
                                          std::string_view golden);

}  // namespace ombrelix::testing
