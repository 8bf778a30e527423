#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/vterm_screen.h"

namespace ombrelix::platform::terminal {

// The built program running on an 80 x 25 pseudo-terminal, as a user's terminal emulator
// would see it (TERM=xterm-256color, a UTF-8 locale).
class ProgramInPty {
 public:
  struct Environment {
    std::string drive_c;  // OMBRELIX_DRIVE_C; empty leaves it unset
    std::string locale = "C.UTF-8";
    int rows = kScreenRows;
    int columns = kScreenColumns;
    // TERM; nullopt leaves it unset.
    std::optional<std::string> term = "xterm-256color";
    // The largest file the program may write (RLIMIT_FSIZE); 0: no limit set.
    long file_size_limit = 0;
  };

  explicit ProgramInPty(const Environment& environment);
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  void type(const std::string& bytes) const;
  void signal(int signal_number) const;
  // Stops the program with SIGSTOP and returns once it has stopped.
  void stop();
  // Reads what the program wrote into the emulator until `shown` holds or the deadline
  // passes; the result of `shown` at the end.
  bool wait_until(const std::function<bool(const VtermScreen&)>& shown,
                  std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // Waits for the program to end and reads all it wrote; nullopt if it is still running at
  // the deadline (it is then killed).
  std::optional<int> wait_for_exit(std::chrono::milliseconds deadline = std::chrono::seconds(20));

  // False once the program has ended.
  bool running();

  const VtermScreen& screen() const { return screen_; }
  const std::string& output() const { return output_; }
  termios settings() const;
  void set_settings(const termios& settings) const;
  void resize(int rows, int columns);
  // How many typed bytes the program has not read yet.
  int unread_input() const;
  // Forgets what the emulator shows, so that only a repaint brings the screen back.
  void blank_emulator() { screen_.feed("\x1b[0m\x1b[2J"); }
  // The wait status of the ended program (for signals).
  int wait_status() const { return wait_status_; }

 private:
  void read_output();

  int controller_ = -1;
  pid_t child_ = -1;
  int wait_status_ = 0;
  bool ended_ = false;
  VtermScreen screen_;
  std::string output_;
};

// The program's path in the build tree.
std::string program_path();

}  // namespace ombrelix::platform::terminal
