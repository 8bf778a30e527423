/*
 * Reads and indexes a baseline on a background thread and hands it over once. The constructor
 * resolves the path and starts the thread; read fills read_ as its last act, so each early return
 * leaves it empty; take waits, empties read_ and gives the lines only if the file open in the
 * caller's set is still in the recorded state.
 */
#include "detect/baseline_preload.h"

#include <string>
#include <utility>

#include "detect/baseline_search.h"
#include "platform/error.h"

namespace ombrelix::detect {
namespace {

constexpr int kReadingNumber = 1;
// How many lines the reading takes between two looks at whether it is still wanted.
constexpr std::size_t kLinesBetweenStopChecks = 4096;

}  // namespace

BaselinePreload::BaselinePreload(platform::Services& services, std::string_view dos_path,
                                 Options options)
    : options_(options) {
  std::filesystem::path host_path;
  try {
    host_path = services.drive().resolve(dos_path);
  } catch (const platform::Error&) {
    return;  // the comparison's own open meets this with its number
  }
  // The path is captured by value because the local ends with the constructor while the thread may
  // still run.
  work_.emplace([this, host_path](std::stop_token stop) { read(host_path, stop); });
}

void BaselinePreload::read(const std::filesystem::path& host_path, std::stop_token stop) {
  // Taken before the open, so that a change made while the file is being opened counts as too
  // recent.
  const auto started = std::chrono::system_clock::now();
  platform::TextFiles files;
  files.open(host_path, platform::FileMode::input, kReadingNumber);
  const platform::FileState state = files.opened_state(kReadingNumber);
  if (!state.changed_before(started, options_.settle_time))
    return;
  LineStore lines(options_.budget, LineIndex::kBytesPerLine);
  std::string line;
  while (!files.at_end(kReadingNumber)) {
    files.read_line(kReadingNumber, line);
    if (!lines.add(line))
      return;
    if (lines.size() % kLinesBetweenStopChecks == 0 && stop.stop_requested())
      return;
  }
  LineIndex index(lines, kWholeLine, options_.hash);
  read_.emplace(PreloadedBaseline{std::move(lines), std::move(index), state});
}

std::optional<PreloadedBaseline> BaselinePreload::take(const platform::TextFiles& files,
                                                       int number) {
  if (!work_)
    return std::nullopt;
  // Until the wait returns the thread may still write read_, so it must not be touched earlier.
  work_->wait();
  std::optional<PreloadedBaseline> taken = std::exchange(read_, std::nullopt);
  if (!taken || !files.is_open(number) || files.opened_state(number) != taken->state ||
      !files.unchanged_since_open(number))
    return std::nullopt;
  return taken;
}

}  // namespace ombrelix::detect
