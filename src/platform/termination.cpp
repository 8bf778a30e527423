#include "platform/termination.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace ombrelix::platform {
namespace {

constexpr std::array kRequests = {SIGINT, SIGTERM, SIGHUP};

// Every signal whose default action is to end the program, on Linux, without the real-time
// ones, which are added when the list is built (their numbers are known only at run time).
constexpr std::array kFixedEndingSignals = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

constexpr std::size_t kMostEndingSignals = 128;
// Room for the handler itself when the program dies of a stack overflow.
constexpr std::size_t kHandlerStackBytes = 64 * 1024;
constexpr std::size_t kNoteSlots = 4;
constexpr int kExitStatusBase = 128;

struct EndingSignals {
  std::array<int, kMostEndingSignals> numbers{};
  std::size_t count = 0;
};

const EndingSignals& all_ending_signals() {
  static const EndingSignals list = [] {
    EndingSignals built;
    for (const int number : kFixedEndingSignals)
      built.numbers[built.count++] = number;
    for (int number = SIGRTMIN; number <= SIGRTMAX && built.count < kMostEndingSignals; ++number)
      built.numbers[built.count++] = number;
    return built;
  }();
  return list;
}

struct NoteSlot {
  std::array<char, PATH_MAX> path{};
  volatile std::sig_atomic_t in_use = 0;
};

// What the handlers read, set up before any signal can need it.
volatile std::sig_atomic_t hold_depth = 0;
volatile std::sig_atomic_t pending_request = 0;
void (*volatile terminal_restorer)() noexcept = nullptr;
std::array<NoteSlot, kNoteSlots> notes;
alignas(16) std::array<char, kHandlerStackBytes> handler_stack;

bool is_request(int signal_number) {
  return std::find(kRequests.begin(), kRequests.end(), signal_number) != kRequests.end();
}

void remove_noted_files() {
  for (NoteSlot& note : notes) {
    if (note.in_use)
      ::unlink(note.path.data());
  }
}

// Gives everything back and dies of the signal; only async-signal-safe calls from here on.
[[noreturn]] void end_now(int signal_number) {
  if (auto* const restore = terminal_restorer)
    restore();
  remove_noted_files();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
  // Inside the handler the signal is blocked: letting it through ends the program here.
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::_exit(kExitStatusBase + signal_number);
}

void on_ending_signal(int signal_number) {
  if (hold_depth > 0 && is_request(signal_number)) {
    if (pending_request == 0)
      pending_request = signal_number;
    return;
  }
  end_now(signal_number);
}

void use_handler_stack() {
  stack_t stack{};
  stack.ss_sp = handler_stack.data();
  stack.ss_size = handler_stack.size();
  ::sigaltstack(&stack, nullptr);
}

bool ignored_at_start(int signal_number) {
  struct sigaction current {};
  ::sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

std::span<const int> ending_signals() {
  const EndingSignals& list = all_ending_signals();
  return std::span<const int>(list.numbers.data(), list.count);
}

void install_ending_signal_handlers() {
  use_handler_stack();
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  // One handler at a time: a second signal waits until the first has given everything back.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  for (const int number : ending_signals()) {
    if (!ignored_at_start(number))
      ::sigaction(number, &action, nullptr);
  }
}

void set_terminal_restorer(void (*restorer)() noexcept) {
  terminal_restorer = restorer;
}

TerminationHold::TerminationHold() {
  hold_depth = hold_depth + 1;
}

TerminationHold::~TerminationHold() {
  hold_depth = hold_depth - 1;
  if (hold_depth == 0 && pending_request != 0)
    end_now(pending_request);
}

bool termination_held() {
  return hold_depth > 0;
}

TemporaryFileNote::TemporaryFileNote(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= PATH_MAX)
    return;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].in_use)
      continue;
    std::memcpy(notes[i].path.data(), text.c_str(), text.size() + 1);
    notes[i].in_use = 1;
    slot_ = static_cast<int>(i);
    return;
  }
}

TemporaryFileNote::~TemporaryFileNote() {
  if (slot_ >= 0)
    notes[static_cast<std::size_t>(slot_)].in_use = 0;
}

}  // namespace ombrelix::platform
