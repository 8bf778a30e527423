#include "platform/terminal/terminal_device.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "platform/local_clock.h"
#include "platform/terminal/sequences.h"
#include "platform/termination.h"
#include "platform/write_all.h"

namespace ombrelix::platform::terminal {
namespace {

constexpr std::size_t kReadChunk = 256;

// A second open of the same terminal, so that non-blocking output does not change the
// descriptor the shell shares with us. Falls back to the descriptor itself.
int nonblocking_twin(int fd) {
  std::array<char, PATH_MAX> name{};
  if (::ttyname_r(fd, name.data(), name.size()) != 0)
    return fd;
  const int twin = ::open(name.data(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return twin >= 0 ? twin : fd;
}

// A terminal whose other side has closed polls as readable, with a hang-up, for ever; only a
// read that then brings nothing tells it from keys typed just before it went.
bool hung_up(const pollfd& input) {
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int milliseconds_until(TerminalDevice::Clock::time_point until) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - TerminalDevice::Clock::now());
  return static_cast<int>(
      std::clamp<long long>(left.count(), 0, TerminalDevice::kWaitSlice.count()));
}

}  // namespace

GlyphSet glyph_set_of_locale() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0 ? GlyphSet::kUtf8
                                                                  : GlyphSet::kAscii;
}

bool standard_streams_are_terminals() {
  return ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0;
}

bool moves_cursor(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

TerminalDevice::TerminalDevice(int input_fd, int output_fd, GlyphSet glyphs)
    : input_fd_(input_fd),
      output_fd_(nonblocking_twin(output_fd)),
      owned_output_(output_fd_ != output_fd ? output_fd_ : -1),
      session_(input_fd_, output_fd_),
      output_(output_fd_),
      renderer_(glyphs),
      decoder_(glyphs == GlyphSet::kUtf8) {
  renderer_.resize(session_.size());
}

TerminalDevice::TerminalDevice(GlyphSet glyphs)
    : TerminalDevice(STDIN_FILENO, STDOUT_FILENO, glyphs) {}

TerminalDevice::~TerminalDevice() {
  // The screen last presented may be gone by now: give the terminal back as it is.
  if (!finished_) {
    finished_ = true;
    output_.drain(kFinalDrainLimit);
    session_.restore();
  }
}

void TerminalDevice::finish() {
  if (finished_)
    return;
  handle_terminal_events();
  if (frame_waiting())
    render_frame();
  finished_ = true;
  output_.drain(kFinalDrainLimit);
  session_.restore();
}

void TerminalDevice::present(const ScreenModel& screen, bool urgent) {
  screen_ = &screen;
  // The primitives present after every change, thousands of times a frame in a scan; between
  // two looks this costs a clock read and nothing else.
  if (!urgent && Clock::now() < next_look_)
    return;
  next_look_ = Clock::now() + kLookInterval;
  hold_while_unseen();
  catch_up(urgent);
  if (urgent)
    output_.drain(kUrgentDrainLimit);
}

std::optional<Key> TerminalDevice::take_key() {
  hold_while_unseen();
  read_input();
  catch_up(false);
  if (queue_.empty())
    return std::nullopt;
  const Key key = queue_.front();
  queue_.pop_front();
  return key;
}

void TerminalDevice::idle() {
  hold_while_unseen();
  read_input();
  catch_up(false);
  if (queue_.empty())
    wait_for_input(Clock::now() + kIdleWait);
}

void TerminalDevice::wait_for_key() {
  hold_while_unseen();
  read_input();
  while (queue_.empty()) {
    hold_while_unseen();
    wait_for_input(Clock::now() + kWaitSlice);
  }
}

void TerminalDevice::pause(int seconds) {
  hold_while_unseen();
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  // Keys already typed belong to the time before the pause and do not shorten it.
  read_input();
  const std::uint64_t arrivals_at_start = arrivals_;
  while (arrivals_ == arrivals_at_start && Clock::now() < deadline) {
    // Time the screen could not be seen does not count.
    deadline += hold_while_unseen();
    wait_for_input(deadline);
  }
}

LocalTime TerminalDevice::now() {
  return local_time_now();
}

void TerminalDevice::bell() {
  output_.append(kRingBell);
  output_.write_available();
}

bool TerminalDevice::read_input(bool keep) {
  std::array<char, kReadChunk> bytes{};
  bool arrived = false;
  for (;;) {
    const ssize_t count =
        retry_on_interrupt([&] { return ::read(input_fd_, bytes.data(), bytes.size()); });
    if (count > 0) {
      arrived = true;
      // Dropped keys still go through the decoder, so that a sequence cut by the change
      // between dropping and keeping is not taken for other keys.
      const auto keys = decoder_.feed(
          std::string_view(bytes.data(), static_cast<std::size_t>(count)), Clock::now());
      if (keep)
        queue_keys(keys);
      continue;
    }
    break;
  }
  const auto keys = decoder_.expire(Clock::now());
  if (keep)
    queue_keys(keys);
  return arrived;
}

void TerminalDevice::queue_keys(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    queue_.push_back(key);
    ++arrivals_;
  }
}

// Sleeps until input arrives, `until` passes, an unfinished key sequence runs out of time
// or a signal comes, keeping output flowing meanwhile; the caller checks what it waits for.
void TerminalDevice::wait_for_input(Clock::time_point until) {
  handle_terminal_events();
  catch_up(false);
  if (const auto deadline = decoder_.deadline())
    until = std::min(until, *deadline);
  if (frame_waiting())
    until = std::min(until, last_frame_ + kFrameInterval);
  if (poll_terminal(milliseconds_until(until), true))
    throw std::runtime_error("the terminal has gone away");
}

bool TerminalDevice::poll_terminal(int timeout_ms, bool keep_keys) {
  std::array<pollfd, 2> watched{{{input_fd_, POLLIN, 0}, {output_fd_, POLLOUT, 0}}};
  const nfds_t count = output_.empty() ? 1 : 2;
  const int ready = ::poll(watched.data(), count, timeout_ms);
  const bool gone = ready > 0 && hung_up(watched[0]);
  if (gone && (watched[0].revents & POLLIN) == 0)
    return true;
  if (count == 2 && (watched[1].revents & POLLOUT) != 0)
    output_.write_available();
  return !read_input(keep_keys) && gone;
}

TerminalDevice::Clock::duration TerminalDevice::hold_while_unseen() {
  const auto start = Clock::now();
  handle_terminal_events();
  if (renderer_.screen_fits() || finished_ || platform::termination_held())
    return Clock::duration::zero();
  while (!renderer_.screen_fits()) {
    if (screen_ != nullptr && renderer_.needs_repaint())
      render_frame();
    // A terminal that has gone away is for the next wait to report; nothing is shown anyway.
    if (poll_terminal(static_cast<int>(kWaitSlice.count()), false))
      break;
    handle_terminal_events();
  }
  // The start of a key sequence typed while nothing could be seen goes the way of its keys.
  read_input(false);
  decoder_.expire(Clock::time_point::max());
  return Clock::now() - start;
}

void TerminalDevice::handle_terminal_events() {
  if (session_.take_resized())
    renderer_.resize(session_.size());
  if (session_.take_continued()) {
    renderer_.resize(session_.size());
    output_.drain(kUrgentDrainLimit);
  }
}

// Sends the newest frame when there is one and its time has come (always, when urgent) and
// the terminal has taken the previous one (an urgent frame goes behind the backlog).
void TerminalDevice::catch_up(bool urgent) {
  handle_terminal_events();
  output_.write_available();
  if (!frame_waiting())
    return;
  const bool due = urgent || Clock::now() - last_frame_ >= kFrameInterval;
  if (due && (urgent || output_.empty()))
    render_frame();
}

bool TerminalDevice::frame_waiting() const {
  if (screen_ == nullptr || finished_)
    return false;
  return !shown_version_ || *shown_version_ != screen_->version() || renderer_.needs_repaint();
}

void TerminalDevice::render_frame() {
  output_.append(renderer_.render(*screen_));
  output_.write_available();
  shown_version_ = screen_->version();
  last_frame_ = Clock::now();
}

}  // namespace ombrelix::platform::terminal
