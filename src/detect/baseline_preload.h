#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string_view>

#include "detect/line_index.h"
#include "detect/line_store.h"
#include "platform/background_work.h"
#include "platform/file_state.h"
#include "platform/services.h"

namespace ombrelix::detect {

// A baseline read ahead: its lines, split by the same line reader as file 2's, and their index
// by whole lines, the key of the registry comparison.
struct PreloadedBaseline {
  LineStore lines;
  LineIndex index;
  platform::FileState state;  // the file as the reading's open found it
};

// Reads a baseline on a thread of its own while the run does something else (the registry
// baseline during the export, which takes longer), so that its comparison finds the lines
// read and indexed. The comparison takes them only where they are, provably, the lines file 2
// would give: the same file, in the state the reading found, unchanged since some time before
// the reading began (a file changed just before might be changed again within the same tick of
// its change time, unseen). Otherwise the comparison reads file 2 itself, as it always did.
class BaselinePreload {
 public:
  struct Options {
    LineIndex::KeyHash hash = LineIndex::key_hash;
    std::size_t budget = 0;  // that of the search that takes the lines
    // How long before the reading the baseline's last change must lie.
    std::chrono::system_clock::duration settle_time = platform::kWorkAheadSettleTime;
  };

  // Starts reading the file that dos_path names on drive C:; reads nothing when it names none.
  BaselinePreload(platform::Services& services, std::string_view dos_path, Options options);
  BaselinePreload(const BaselinePreload&) = delete;
  BaselinePreload& operator=(const BaselinePreload&) = delete;

  // Waits for the reading to end and gives its lines when they are those of the file open
  // under number in files, as that file stands now; nothing otherwise, or when taken before.
  std::optional<PreloadedBaseline> take(const platform::TextFiles& files, int number);

 private:
  void read(const std::filesystem::path& host_path, std::stop_token stop);

  Options options_;
  std::optional<PreloadedBaseline> read_;
  std::optional<platform::BackgroundWork> work_;  // last: it ends before what it writes goes
};

}  // namespace ombrelix::detect
