#include "platform/command/export_ahead.h"

#include <algorithm>
#include <utility>

#include "platform/error.h"

namespace ombrelix::platform::command {
namespace {

// The text is kept in pieces of about this size, so that it grows without being copied.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// A registry whose export is larger, several times that of a well-used Windows 98, is left to
// the command, whose export streams to the file and holds next to nothing.
constexpr std::size_t kLargestText = std::size_t{64} << 20;

// Ends a making that is no longer wanted or would hold too much.
struct MakingGivenUp {};

}  // namespace

ExportAhead::ExportAhead(const Drive& drive, std::chrono::system_clock::duration settle_time)
    : settle_time_(settle_time) {
  try {
    source_.emplace(drive);
  } catch (const Error&) {
    return;  // the command's own export meets this and says so
  }
  files_ = source_->files();
  work_.emplace([this](std::stop_token stop) { make(stop); });
}

void ExportAhead::make(std::stop_token stop) {
  const auto started = std::chrono::system_clock::now();
  for (const std::filesystem::path& file : files_) {
    const std::optional<FileState> state = FileState::of_path(file);
    if (!state || !state->changed_before(started, settle_time_))
      return;
    states_.push_back(*state);
  }
  std::vector<std::string> text(1);
  text.back().reserve(kPieceSize);
  std::size_t held = 0;
  source_->export_to([&](std::string_view piece) {
    held += piece.size();
    if (held > kLargestText)
      throw MakingGivenUp{};
    if (text.back().size() + piece.size() > kPieceSize && !text.back().empty()) {
      if (stop.stop_requested())
        throw MakingGivenUp{};
      text.emplace_back().reserve(std::max(kPieceSize, piece.size()));
    }
    text.back().append(piece);
  });
  text_ = std::move(text);
}

void ExportAhead::wait() {
  if (work_)
    work_->wait();
}

std::optional<std::vector<std::string>> ExportAhead::take(const Drive& drive) {
  if (!work_)
    return std::nullopt;
  work_->wait();
  std::optional<std::vector<std::string>> text = std::exchange(text_, std::nullopt);
  if (!text)
    return std::nullopt;
  try {
    if (RegistrySource(drive).files() != files_)
      return std::nullopt;
  } catch (const Error&) {
    return std::nullopt;
  }
  for (std::size_t file = 0; file < files_.size(); ++file) {
    if (FileState::of_path(files_[file]) != states_[file])
      return std::nullopt;
  }
  return text;
}

}  // namespace ombrelix::platform::command
