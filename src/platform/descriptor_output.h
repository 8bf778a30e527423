#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace ombrelix::platform {

// A stream onto an open descriptor (standard output) that remembers why its first failed
// write failed: a reader that stopped reading (a pipe's far end closed) is no full disk,
// and only the first can be told from the other once the stream has failed.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // The errno of the first write that failed; 0 while none has.
  int failure() const { return failure_; }
  // The far end of a pipe or socket was closed: nobody reads what is written.
  bool reader_has_gone() const;

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char_type* text, std::streamsize count) override;
  int sync() override;

 private:
  bool write_out();

  static constexpr std::size_t kBufferSize = 64 * 1024;
  int fd_;
  int failure_ = 0;
  std::array<char, kBufferSize> buffer_{};
};

// The stream of a DescriptorOutput.
class DescriptorStream : public std::ostream {
 public:
  explicit DescriptorStream(int fd) : std::ostream(nullptr), output_(fd) { rdbuf(&output_); }
  const DescriptorOutput& output() const { return output_; }

 private:
  DescriptorOutput output_;
};

// True when `stream` writes to a descriptor whose reader has gone.
bool reader_has_gone(const std::ostream& stream);

// Standard output as a DescriptorStream, for the report of a run for scripts.
DescriptorStream& standard_output();

// A write to a pipe nobody reads fails with EPIPE instead of ending the program by SIGPIPE:
// for a program whose report may be read by `head` while its run still has work to finish.
void let_broken_pipes_fail_writes();

}  // namespace ombrelix::platform
