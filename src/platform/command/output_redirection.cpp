/*
 * Gives a command a sink for its output lines: the screen, one that drops them, or a file on the
 * drive. Lines for a file gather in memory and go out in large writes, into a replacement file or
 * onto the end of the existing one. A failed write is remembered instead of thrown, so the command
 * runs on to its end, and finish() then puts the file in place or reports the failure.
 */
#include "platform/command/output_redirection.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/command/dos_messages.h"

namespace ombrelix::platform::command {
namespace {

// Output is gathered into writes of this size: a listing is many short lines.
constexpr std::size_t kWriteSize = 64 * 1024;

// Only a regular file, or none yet, takes output: opening a FIFO would wait for a reader.
bool writable_as_file(const std::filesystem::path& target) {
  std::error_code error;
  // This follows links, so a link to a FIFO is refused like the FIFO itself.
  const auto status = std::filesystem::status(target, error);
  return status.type() == std::filesystem::file_type::not_found ||
         status.type() == std::filesystem::file_type::regular;
}

}  // namespace

OutputRedirection::OutputRedirection(const Redirection& redirection, const Drive& drive,
                                     const LineSink& screen) {
  switch (redirection.kind) {
    case Redirection::Kind::screen:
      sink_ = screen;
      return;
    case Redirection::Kind::nul:
      sink_ = [](std::string_view) {};
      return;
    case Redirection::Kind::file:
      break;
  }
  if (is_wildcard(redirection.target)) {
    ready_ = false;
    return;
  }
  target_ = drive.resolve(redirection.target);
  if (!writable_as_file(target_)) {
    ready_ = false;
    return;
  }
  if (redirection.append) {
    appended_ =
        std::make_unique<std::ofstream>(target_, std::ios::out | std::ios::binary | std::ios::app);
    ready_ = appended_->is_open();
  } else {
    try {
      replacement_ = std::make_unique<ReplacementFile>(target_);
    } catch (const std::system_error&) {
      ready_ = false;
    }
  }
  sink_ = [this](std::string_view line) { keep(line); };
}

void OutputRedirection::keep(std::string_view line) {
  if (failure_ != 0)
    return;
  pending_.append(line);
  pending_.append("\r\n");
  // Lines are not split: 65,530 bytes held and a line of 10 make 65,542, written in one go.
  if (pending_.size() >= kWriteSize)
    write_out();
}

void OutputRedirection::write_out() {
  if (failure_ != 0 || pending_.empty())
    return;
  if (replacement_) {
    try {
      replacement_->write(pending_);
    } catch (const std::system_error& error) {
      failure_ = error.code().value();
    }
  } else {
    appended_->write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    // Without the flush a full disk could go unnoticed here, as the stream may still hold the
    // bytes.
    appended_->flush();
    if (!*appended_)
      failure_ = ENOSPC;
  }
  pending_.clear();
}

void OutputRedirection::finish(const LineSink& screen) {
  if (!replacement_ && !appended_)
    return;
  write_out();
  if (replacement_ && failure_ == 0) {
    try {
      replacement_->commit();
    } catch (const std::system_error& error) {
      failure_ = error.code().value();
    }
  }
  if (failure_ == 0)
    return;
  // When only the folder sync at the end of commit() failed, the complete file is already in place
  // and stays.
  if (replacement_ && !replacement_->in_place()) {
    replacement_.reset();
    ::unlink(target_.c_str());
  }
  screen(write_failure_message(failure_));
}

}  // namespace ombrelix::platform::command
