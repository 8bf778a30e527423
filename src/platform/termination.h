#pragma once

#include <csignal>
#include <filesystem>
#include <span>

namespace ombrelix::platform {

// How the program ends when a signal ends it: whatever the signal, the terminal is given back
// first and the temporary file of a command under way is removed; then the program dies of
// that signal, so whoever started it (a shell, a script's loop) sees it as interrupted.
//
// The requests to end (SIGINT, which Ctrl-C and a break send, SIGTERM and SIGHUP) wait while
// a step that must not be cut in two runs: a baseline taken away and not yet written again
// would leave the store unusable for every later run.
//
// Process-wide, and everything the handlers use is set up beforehand: they allocate nothing
// and take no lock.

// Puts the handlers in place on every signal whose default action ends the program (signals
// that were ignored when the program started stay ignored). Calling it again changes nothing.
void install_ending_signal_handlers();

// What gives the terminal back; called first when a signal ends the program. It must be safe
// in a signal handler. nullptr: nothing to give back.
void set_terminal_restorer(void (*restorer)() noexcept);

// Every signal whose handler install_ending_signal_handlers() puts in place, when not ignored.
std::span<const int> ending_signals();

// While one lives, a request to end waits; when the last one goes, a request that came
// meanwhile ends the program as it would have at once.
class TerminationHold {
 public:
  TerminationHold();
  ~TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;
};

// True while a TerminationHold lives.
bool termination_held();

// Names a temporary file that a signal ending the program removes; the name is copied where
// the handler can reach it. A few can be named at once (a command's output and its copy);
// beyond that, or for a path too long, nothing is noted: the start of the next run removes
// such leftovers instead.
class TemporaryFileNote {
 public:
  explicit TemporaryFileNote(const std::filesystem::path& path);
  ~TemporaryFileNote();
  TemporaryFileNote(const TemporaryFileNote&) = delete;
  TemporaryFileNote& operator=(const TemporaryFileNote&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace ombrelix::platform
