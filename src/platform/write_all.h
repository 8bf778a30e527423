#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace ombrelix::platform {

// Calls `call` (a read, a write, a wait) again for as long as it fails with EINTR: a signal
// that arrives during the call is no failure of it.
template <typename Call>
auto retry_on_interrupt(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR)
    result = call();
  return result;
}

struct WriteOutcome {
  std::size_t written = 0;
  // 0 when every byte was written; else the errno of the write that failed, ENOSPC for one
  // that took nothing.
  int error = 0;
};

// Writes `bytes` to `fd`, going on after partial writes and interruptions, until all are
// written or a write fails.
WriteOutcome write_all(int fd, std::string_view bytes);

}  // namespace ombrelix::platform
