#pragma once

#include <string>
#include <string_view>

namespace ombrelix::platform::terminal {

// Every control sequence the program may send to a terminal, in the ECMA-48 forms that every
// terminal emulator and the Linux console know. Everything else the program sends is text:
// glyphs in UTF-8 or ASCII, never a control character, so nothing a file holds can reach the
// terminal as a command.

// SGR 0: colours and every mode back to the terminal's defaults.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
// CUP without parameters: the cursor to row 1, column 1.
inline constexpr std::string_view kCursorHome = "\x1b[H";
// ED 2: the whole screen blanked.
inline constexpr std::string_view kClearScreen = "\x1b[2J";
// EL 0: the rest of the cursor's row blanked.
inline constexpr std::string_view kClearToEndOfLine = "\x1b[K";
// DECTCEM: the cursor hidden while a frame is drawn, and shown again.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECAWM: with autowrap off a glyph in column 80 never scrolls the screen; on again at the end.
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
// BEL: the bell.
inline constexpr std::string_view kRingBell = "\a";

// Giving the terminal back, made of the sequences above: attributes reset, autowrap and cursor
// on, the cursor to row 25 column 1 (which the program never draws on) and that row blanked.
// Spelled out whole so that a signal handler can send it without building anything.
inline constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\x1b[K";

// CUP: the cursor to a row and a column, both counted from 1.
std::string cursor_position(int row, int column);

// SGR in full form, "ESC [ 0 ; foreground ; background [;5] [;7] m": every mode reset first,
// then an ANSI foreground (30-37, 90-97) and background (40-47), blink and reverse video.
std::string select_graphic_rendition(int foreground, int background, bool blink, bool reverse);

}  // namespace ombrelix::platform::terminal
