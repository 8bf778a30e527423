#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace ombrelix::detect {

// The file numbers of a comparison: the current copy and its baseline.
inline constexpr int kCurrentCopyNumber = 1;
inline constexpr int kBaselineNumber = 2;

// Key width that makes the whole baseline line the key.
inline constexpr std::size_t kWholeLine = std::string_view::npos;

// The forward search through a baseline that is open as file 2. The read position carries
// over from one search to the next: after a match the next search goes on after the matched
// line, and only start_over sends it back to the first line.
class BaselineSearch {
 public:
  virtual ~BaselineSearch() = default;

  // Reads on from the read position to the first baseline line whose first key_width
  // characters (the whole line when it is shorter) equal key, and returns that line; it stays
  // valid until the next call. Returns nullopt when the baseline reaches its end first.
  virtual std::optional<std::string_view> find(std::string_view key, std::size_t key_width) = 0;

  // After a miss: the next search starts at the baseline's first line again.
  virtual void start_over() = 0;
};

// The search the scans use.
std::unique_ptr<BaselineSearch> make_baseline_search(platform::Services& services,
                                                     std::string_view baseline_path);

}  // namespace ombrelix::detect
