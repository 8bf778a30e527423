#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/background_work.h"
#include "platform/command/registry_source.h"
#include "platform/drive.h"
#include "platform/file_state.h"

namespace ombrelix::platform::command {

// The registry export of a later command, made ahead on a thread of its own while the run does
// other things: its text in memory and the state of each file it was made from. The command
// takes the text only where it is, provably, what an export would give then: every file the
// export reads is the same, in the same state, unchanged since some time before the making
// began (a file changed just before might change again within the same tick of its change
// time, unseen). Otherwise the command exports as it always did. An export of over 64 MB is
// not made ahead: the command's own streams and holds next to nothing.
class ExportAhead {
 public:
  // Starts making the export of drive C:'s registry; makes nothing when its files cannot be
  // named. settle_time: how long before the making each file's last change must lie
  // (kWorkAheadSettleTime but in tests).
  ExportAhead(const Drive& drive, std::chrono::system_clock::duration settle_time);
  ExportAhead(const ExportAhead&) = delete;
  ExportAhead& operator=(const ExportAhead&) = delete;

  // Waits for the making to end.
  void wait();
  // Waits for the making to end; the text, in pieces, when it stands for the export drive C:
  // would give now; nothing otherwise, or when taken before.
  std::optional<std::vector<std::string>> take(const Drive& drive);

 private:
  void make(std::stop_token stop);

  std::chrono::system_clock::duration settle_time_;
  std::optional<RegistrySource> source_;
  std::vector<std::filesystem::path> files_;
  std::vector<FileState> states_;  // of files_, as the making found them
  std::optional<std::vector<std::string>> text_;
  std::optional<BackgroundWork> work_;  // last: it ends before what it writes goes
};

}  // namespace ombrelix::platform::command
