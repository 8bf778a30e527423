#include "platform/command/output_redirection.h"

#include "platform/command/dos_messages.h"

namespace ombrelix::platform::command {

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
      const auto mode = std::ios::binary | (redirection.append ? std::ios::app : std::ios::trunc);
      file_ =
          std::make_unique<std::ofstream>(drive.resolve(redirection.target), std::ios::out | mode);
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
