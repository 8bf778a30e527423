/*
 * Carries the program's screen, keyboard, clock and command requests to the Device and the
 * CommandRunner. Drawing changes the in-memory screen first and is then offered for display, and a
 * show that is not urgent does nothing while a group is open. Waiting for a key, pausing and
 * running a command start with an urgent show, so that the user sees the current picture before
 * the program stops to wait.
 */
#include <cstdio>
#include <new>

#include "platform/error.h"
#include "platform/number_form.h"
#include "platform/services.h"

namespace ombrelix::platform {
namespace {

constexpr int kHundredthsToRoundUp = 50;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;
// The colour DOS shows a command's messages in: light grey on black.
constexpr Attribute kCommandMessageColour{7, 0, false};

// 9, 5, 7 with ':' gives "09:05:07": eight characters and the terminator, well inside the buffer.
// The width pads but does not cut.
std::string two_digits_joined(int first, int second, int third, char separator) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", first, separator, second, separator, third);
  return text;
}

}  // namespace

Services::Services(Device& device, Drive& drive, CommandRunner& runner)
    : device_(device), drive_(drive), runner_(runner) {}

void Services::show(bool urgent) {
  // The return comes before take_bells, so bells rung inside a group stay with the screen model
  // until a later show gets through.
  if (!urgent && groups_ > 0)
    return;
  device_.present(screen_, urgent);
  // take_bells runs once, in the loop's initialiser; the count it gives is then rung off one by
  // one, after the picture is out.
  for (int bells = screen_.take_bells(); bells > 0; --bells)
    device_.bell();
}

namespace {

std::string_view no_file() {
  return {};
}

[[noreturn]] void throw_from_command(int number) {
  Error error(number);
  error.set_place("run command", "");
  throw error;
}

}  // namespace

void Services::set_colour_slow_path(int foreground, int background) {
  with_context("set colour", no_file, [&] { screen_.set_colour(foreground, background); });
  offer_screen();
}

void Services::move_cursor(int row, int column) {
  with_context("move cursor", no_file, [&] { screen_.move_cursor(row, column); });
  offer_screen();
}

void Services::print(std::string_view text, bool end_line) {
  screen_.print(text, end_line);
  offer_screen();
}

void Services::print_glyph_line_slow_path(int row, int column, char glyph) {
  // Outside a group this takes the public calls, so both the move and the print offer the screen.
  // Inside one, a single call on the model does both and nothing is offered.
  if (groups_ == 0) {
    move_cursor(row, column);
    print(std::string_view(&glyph, 1), true);
    return;
  }
  // Only the cursor move can fail.
  with_context("move cursor", no_file,
               [&] { screen_.print_glyph_line(row, column, static_cast<std::uint8_t>(glyph)); });
}

void Services::print_glyph_column(int column, int top, int bottom, char glyph) {
  if (groups_ == 0) {
    // Both ends are included; a top below the bottom row draws nothing here.
    for (int row = top; row <= bottom; ++row)
      print_glyph_line(row, column, glyph);
    return;
  }
  with_context("move cursor", no_file, [&] {
    screen_.print_glyph_column(column, top, bottom, static_cast<std::uint8_t>(glyph));
  });
}

void Services::print_number(double value, bool end_line) {
  print(number_form(value), end_line);
}

void Services::clear_screen() {
  screen_.clear();
  offer_screen();
}

std::string Services::poll_key() {
  show(true);
  const auto key = device_.take_key();
  // With no key waiting the device gets its idle call and the result is an empty string; poll_key
  // does not wait for a key.
  if (!key) {
    device_.idle();
    return "";
  }
  return poll_text(*key);
}

std::string Services::read_key() {
  show(true);
  for (;;) {
    if (const auto key = device_.take_key()) {
      // An extended key gives a string of length one that holds a NUL, not an empty string, and
      // its scan code is dropped.
      return key->extended ? std::string(1, '\0')
                           : std::string(1, static_cast<char>(key->character));
    }
    // The queue is looked at again after the wait, so a wait that ends without a key does no harm.
    device_.wait_for_key();
  }
}

void Services::pause(int seconds) {
  show(true);
  device_.pause(seconds);
}

std::string Services::date_text() {
  const LocalTime now = device_.now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year);
  return text;
}

std::string Services::time_text() {
  const LocalTime now = device_.now();
  // Rounds to the nearest second and carries upwards: 23:59:59.50 makes second 60, then minute 60,
  // then hour 24, and the remainders leave "00:00:00".
  int second = now.second + (now.hundredths >= kHundredthsToRoundUp ? 1 : 0);
  int minute = now.minute + second / kSecondsPerMinute;
  second %= kSecondsPerMinute;
  int hour = now.hour + minute / kMinutesPerHour;
  minute %= kMinutesPerHour;
  hour %= kHoursPerDay;
  return two_digits_joined(hour, minute, second, ':');
}

// A command's own message ("File not found") goes to row 25, below the frame and everything
// else the run draws, where it can neither spoil a panel nor scroll the screen; each message
// replaces the one before.
void Services::show_command_message(std::string_view line) {
  screen_.replace_last_row(line, kCommandMessageColour);
  offer_screen();
}

void Services::run_command(std::string_view command_line) {
  // The length is checked before anything is touched, so a refused line leaves the screen, the
  // files and the resolved paths as they were. A line of exactly the longest length is accepted.
  if (command_line.size() > kLongestCommandLine)
    throw_from_command(kIllegalFunctionCall);
  show(true);
  files_.forget_kept();
  // A command can change what is on the drive, so paths resolved before it are looked up afresh
  // afterwards.
  resolved_.clear();
  const LineSink to_screen = [this](std::string_view line) { show_command_message(line); };
  try {
    runner_.run(command_line, to_screen);
  } catch (const std::bad_alloc&) {
    throw_from_command(kOutOfMemory);
  }
}

}  // namespace ombrelix::platform
