#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_model.h"

// Reading screen cells, and checks of them against the texts, glyphs and colours the screens are
// drawn with.
namespace ombrelix::testing {

inline constexpr char kBlock = static_cast<char>(219);

inline std::string cp437(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes)
    text += static_cast<char>(code);
  return text;
}

// The glyphs of `length` cells from (row, column) rightwards.
inline std::string screen_text(const platform::ScreenModel& screen, int row, int column,
                               int length) {
  std::string text;
  for (int c = column; c < column + length; ++c)
    text += static_cast<char>(screen.cell(row, c).glyph);
  return text;
}

inline platform::Attribute colour(int foreground, int background) {
  return platform::Attribute{static_cast<std::uint8_t>(foreground),
                             static_cast<std::uint8_t>(background), false};
}

inline std::string describe(const platform::Cell& cell) {
  return "glyph " + std::to_string(cell.glyph) + " colour " +
         std::to_string(cell.attribute.foreground) + " on " +
         std::to_string(cell.attribute.background);
}

// The cells from (row, column) rightwards hold `glyphs`, each in foreground on background.
inline ::testing::AssertionResult shows(const platform::ScreenModel& screen, int row, int column,
                                        std::string_view glyphs, int foreground, int background) {
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const int at = column + static_cast<int>(i);
    const platform::Cell& cell = screen.cell(row, at);
    const platform::Cell wanted{static_cast<std::uint8_t>(glyphs[i]),
                                colour(foreground, background)};
    if (!(cell == wanted)) {
      return ::testing::AssertionFailure()
             << "row " << row << " column " << at << ": " << describe(cell) << ", wanted "
             << describe(wanted) << "\n"
             << screen.dump_text();
    }
  }
  return ::testing::AssertionSuccess();
}

// `count` copies of one glyph from (row, column) rightwards.
inline ::testing::AssertionResult shows_run(const platform::ScreenModel& screen, int row,
                                            int column, int glyph, int count, int foreground,
                                            int background) {
  return shows(screen, row, column, std::string(count, static_cast<char>(glyph)), foreground,
               background);
}

// A rectangle of black cells, as the inner panel clear leaves them.
inline ::testing::AssertionResult shows_black(const platform::ScreenModel& screen, int top,
                                              int bottom, int left, int right) {
  for (int row = top; row <= bottom; ++row) {
    auto result = shows_run(screen, row, left, 219, right - left + 1, 0, 0);
    if (!result)
      return result;
  }
  return ::testing::AssertionSuccess();
}

// Two models alike in everything a renderer or a later primitive can see: every cell, the
// cursor, the colour and the version. Bells are taken, from both.
inline ::testing::AssertionResult same_model(platform::ScreenModel& model,
                                             platform::ScreenModel& reference) {
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      if (!(model.cell(row, column) == reference.cell(row, column))) {
        return ::testing::AssertionFailure()
               << "row " << row << " column " << column << ": " << describe(model.cell(row, column))
               << ", wanted " << describe(reference.cell(row, column)) << "\n"
               << model.dump_text();
      }
    }
  }
  const auto state = [](platform::ScreenModel& screen) {
    const platform::Attribute colour = screen.colour();
    return "cursor " + std::to_string(screen.cursor_row()) + "," +
           std::to_string(screen.cursor_column()) + " colour " + std::to_string(colour.foreground) +
           " on " + std::to_string(colour.background) + (colour.blink ? " blinking" : "") +
           " version " + std::to_string(screen.version()) + " bells " +
           std::to_string(screen.take_bells());
  };
  const std::string model_state = state(model);
  const std::string reference_state = state(reference);
  if (model_state != reference_state)
    return ::testing::AssertionFailure() << model_state << ", wanted " << reference_state;
  return ::testing::AssertionSuccess();
}

}  // namespace ombrelix::testing
