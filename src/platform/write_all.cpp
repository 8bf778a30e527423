/*
 * Sends a buffer out in as many writes as it takes, each starting at the first byte not yet taken.
 */
#include "platform/write_all.h"

#include <unistd.h>

namespace ombrelix::platform {

WriteOutcome write_all(int fd, std::string_view bytes) {
  WriteOutcome outcome;
  while (outcome.written < bytes.size()) {
    const ssize_t put = retry_on_interrupt([&] {
      return ::write(fd, bytes.data() + outcome.written, bytes.size() - outcome.written);
    });
    // Zero ends the loop as well, since repeating such a write could spin without progress.
    if (put <= 0) {
      outcome.error = put < 0 ? errno : ENOSPC;
      break;
    }
    outcome.written += static_cast<std::size_t>(put);
  }
  return outcome;
}

}  // namespace ombrelix::platform
