/*
 * Buffers stream output and writes it to a file descriptor when the buffer fills, on a sync, and
 * at destruction. The first write error is kept: later output is dropped and reported as failed,
 * and callers can ask whether that error was a closed pipe.
 */
#include "platform/descriptor_output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/write_all.h"

namespace ombrelix::platform {

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() {
  write_out();
}

bool DescriptorOutput::reader_has_gone() const {
  return failure_ == EPIPE;
}

bool DescriptorOutput::write_out() {
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Empties the buffer even on failure. The bytes stay where they are, so the view taken above
  // remains good for the write.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (failure_ != 0)
    return false;
  const WriteOutcome outcome = write_all(fd_, pending);
  if (outcome.error != 0)
    failure_ = outcome.error;
  return failure_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type character) {
  if (!write_out())
    return traits_type::eof();
  // An eof argument asks for a flush only, with no character to store.
  if (traits_type::eq_int_type(character, traits_type::eof()))
    return traits_type::not_eof(character);
  *pptr() = traits_type::to_char_type(character);
  pbump(1);
  return character;
}

std::streamsize DescriptorOutput::xsputn(const char_type* text, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    if (pptr() == epptr() && !write_out())
      return done;
    const std::streamsize room = epptr() - pptr();
    const std::streamsize step = std::min(room, count - done);
    std::memcpy(pptr(), text + done, static_cast<std::size_t>(step));
    pbump(static_cast<int>(step));
    done += step;
  }
  // A count below the one asked for tells the stream that writing failed.
  return done;
}

int DescriptorOutput::sync() {
  return write_out() ? 0 : -1;
}

bool reader_has_gone(const std::ostream& stream) {
  const auto* output = dynamic_cast<const DescriptorOutput*>(stream.rdbuf());
  return output != nullptr && output->reader_has_gone();
}

DescriptorStream& standard_output() {
  static DescriptorStream stream(STDOUT_FILENO);
  return stream;
}

void let_broken_pipes_fail_writes() {
  // With the signal ignored, writing to a closed pipe returns EPIPE, which reader_has_gone looks
  // for, instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace ombrelix::platform
