#include "platform/command/output_redirection.h"

#include "platform/command/dos_messages.h"

namespace ombrelix::platform::command {
namespace {

// Only a regular file, or none yet, takes output: opening a FIFO would wait for a reader.
bool writable_as_file(const std::filesystem::path& target) {
  std::error_code error;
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
      break;
    case Redirection::Kind::nul:
      sink_ = [](std::string_view) {};
      break;
    case Redirection::Kind::file: {
      if (is_wildcard(redirection.target)) {
        ready_ = false;
        break;
      }
      const std::filesystem::path target = drive.resolve(redirection.target);
      if (!writable_as_file(target)) {
        ready_ = false;
        break;
      }
      const auto mode = std::ios::binary | (redirection.append ? std::ios::app : std::ios::trunc);
      file_ = std::make_unique<std::ofstream>(target, std::ios::out | mode);
      ready_ = file_->is_open();
      std::ofstream* out = file_.get();
      sink_ = [out](std::string_view line) {
        out->write(line.data(), static_cast<std::streamsize>(line.size()));
        out->write("\r\n", 2);
        out->flush();
      };
      break;
    }
  }
}

}  // namespace ombrelix::platform::command
