#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/command_runner.h"
#include "platform/device.h"
#include "platform/drive.h"
#include "platform/error.h"
#include "platform/screen_model.h"
#include "platform/text_files.h"

namespace ombrelix::platform {

// The primitives every other part of the program is written against: console, keyboard,
// clock, pause, command runner and text files. One instance lives for the whole run.
class Services {
 public:
  static constexpr std::size_t kLongestCommandLine = 124;

  Services(Device& device, Drive& drive, CommandRunner& runner);

  // Console.
  // Inline within as_one_change, where they can neither fail nor offer the screen: the
  // progress tick draws with them once per line of a scan.
  void set_colour(int foreground, int background) {
    if (groups_ > 0 && ScreenModel::is_colour(foreground, background)) {
      screen_.set_colour(foreground, background);
      return;
    }
    set_colour_slow_path(foreground, background);
  }
  void move_cursor(int row, int column);
  void print(std::string_view text, bool end_line = true);
  void print_number(double value, bool end_line = true);
  // The same as move_cursor(row, column) then print of the one glyph with its line end, in
  // effects, errors and offers of the screen: a cell of a column or of a progress tick. Within
  // as_one_change, where neither offers the screen, it is one step on the screen model.
  void print_glyph_line(int row, int column, char glyph) {
    const auto byte = static_cast<std::uint8_t>(glyph);
    if (groups_ > 0 && ScreenModel::is_plain_glyph_line(row, column, byte)) {
      screen_.print_glyph_line(row, column, byte);
      return;
    }
    print_glyph_line_slow_path(row, column, glyph);
  }
  // The same as print_glyph_line on each row from top to bottom.
  void print_glyph_column(int column, int top, int bottom, char glyph);
  void clear_screen();

  // Keyboard, pause and clock.
  std::string poll_key();  // "", one character, or character 0 and the scan code
  std::string read_key();  // one character; 0 for an extended key, whose scan code is dropped
  void pause(int seconds);
  std::string date_text();  // mm-dd-yyyy
  std::string time_text();  // hh:mm:ss, rounded to the nearest second

  // Runs a command line through the interpreter; its unredirected output goes to row 25 of
  // the screen, line after line over one another, leaving the cursor and colour alone.
  // Raises 5 for a line longer than 124 characters.
  void run_command(std::string_view command_line);

  // True when the file or folder exists. A path that leads off the drive raises 75.
  bool exists(std::string_view dos_path);
  // Waits until what was written to the file is on the disk (a missing file has nothing to
  // wait for): the step after it may make it the only record of what was found. Raises 61
  // when the disk is full, 75 for another failure of the disk.
  void sync_to_disk(std::string_view dos_path);

  // Text files, by DOS path ("c:\windows\ombrelix\win.1st") and file number.
  void open_input(std::string_view dos_path, int number);
  void open_append(std::string_view dos_path, int number);
  std::string read_line(int number);
  void read_line(int number, std::string& line);  // into line, whose memory is used again
  bool at_end(int number);
  void write_line(int number, std::string_view text);
  void print_to_file(int number, std::string_view text, bool end_line);
  void close(int number);
  void close_all();
  // The same as close(number) then open_input(dos_path, number), with the same outcome and
  // errors; a file that is provably unchanged is only rewound (TextFiles::rewind_if_unchanged),
  // which costs one stat instead of five system calls: a baseline is reopened after every miss.
  // True when it was rewound, and so is the very file, with the same contents, as before.
  bool reopen_input(std::string_view dos_path, int number);

  // Runs the drawing as one change: while it runs, the drawing primitives change the screen
  // model only, and the device is offered the screen once, when the outermost one ends. For
  // drawing that comes once per line of a scan (the progress tick), so that the screen costs
  // nothing per primitive. Drawing left by an error shows nothing: what handles the error
  // draws and shows next.
  template <class Drawing>
  void as_one_change(Drawing&& drawing) {
    ++groups_;
    try {
      drawing();
    } catch (...) {
      --groups_;
      throw;
    }
    if (--groups_ == 0)
      show(false);
  }

  // While kept, logs appended to record by record keep their handles between records (see
  // TextFiles::keep_appends_open) and each DOS path is resolved once. A command can change
  // any file, so running one lets go of both.
  void keep_files_open(bool keep);

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  Drive& drive() { return drive_; }
  Device& device() { return device_; }
  TextFiles& files() { return files_; }

 private:
  void set_colour_slow_path(int foreground, int background);
  void print_glyph_line_slow_path(int row, int column, char glyph);
  void show(bool urgent);
  void show_command_message(std::string_view line);
  // What each drawing primitive does last; inside as_one_change nothing is offered.
  void offer_screen() {
    if (groups_ == 0)
      show(false);
  }
  // The file open under this number as drive C: shows it and as the host names it; empty
  // when none is.
  FileNames shown_file(int number) const;
  FileNames names_of(const std::filesystem::path& host) const;
  const std::filesystem::path& host_path(std::string_view dos_path);
  void open_file(std::string_view dos_path, int number, FileMode mode);

  Device& device_;
  Drive& drive_;
  CommandRunner& runner_;
  ScreenModel screen_;
  TextFiles files_;
  int groups_ = 0;
  bool keeping_files_ = false;
  // Looked up by the DOS path as it is passed, without a copy of it.
  struct DosPathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const {
      return std::hash<std::string_view>{}(path);
    }
  };
  std::unordered_map<std::string, std::filesystem::path, DosPathHash, std::equal_to<>> resolved_;
  std::filesystem::path unkept_path_;  // host_path's answer while files are not kept
};

}  // namespace ombrelix::platform
