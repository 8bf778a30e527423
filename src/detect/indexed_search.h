#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detect/baseline_search.h"
#include "detect/line_index.h"
#include "detect/line_store.h"
#include "detect/stepwise_search.h"

namespace ombrelix::detect {

// The forward search of StepwiseSearch, with the same answer for every call, that reads the
// baseline only once. Until the first miss it reads on through file 2 exactly as the stepwise
// search does, keeping each line it reads; the miss has read the baseline to its end, and from
// then on a search is a look-up: the line at the read position when its key is the key (where
// nothing changed), else, among the lines whose key has the hash of the key looked for, sorted
// by line number, the first at or after the read position whose key is the key. A miss still
// reopens file 2 (Services::reopen_input: rewound where a stat shows the same file unchanged,
// else closed and opened), so a baseline that vanished fails as before. A baseline that the
// reopening finds replaced or changed is not the file the kept lines came from: they are let
// go, and the search reads the file as it now is, as the first time.
//
// A baseline too large for the memory budget is searched step by step from where its reading
// stopped, which is where the stepwise search would stand.
class IndexedSearch : public BaselineSearch {
 public:
  using KeyHash = LineIndex::KeyHash;

  static std::uint32_t key_hash(std::string_view key) { return LineIndex::key_hash(key); }

  // The memory the kept lines and their index may take: a registry export of several times
  // the size of a well-used Windows 98 one fits.
  static constexpr std::size_t kDefaultBudget = std::size_t{256} << 20;

  struct Options {
    KeyHash hash = key_hash;  // tests force collisions through it
    std::size_t budget = kDefaultBudget;
  };

  IndexedSearch(platform::Services& services, std::string_view baseline_path)
      : IndexedSearch(services, baseline_path, Options{}) {}
  IndexedSearch(platform::Services& services, std::string_view baseline_path, Options options);

  std::optional<std::string_view> find(std::string_view key, std::size_t key_width) override;
  void start_over() override;

  // True once the baseline turned out too large to keep and is searched step by step.
  bool searches_stepwise() const { return stepwise_.has_value(); }

 private:
  std::optional<std::string_view> read_on(std::string_view key, std::size_t key_width);
  void read_to_end();
  void reached_end();
  void keep(std::string_view line);
  void forget_lines();
  std::optional<std::string_view> look_up(std::string_view key, std::size_t key_width);

  platform::Services& services_;
  std::string baseline_path_;
  Options options_;
  LineStore lines_;
  bool read_whole_ = false;        // every line of the baseline is kept
  std::size_t read_position_ = 0;  // the number of the next line a search looks at
  std::optional<LineIndex> index_;
  std::optional<StepwiseSearch> stepwise_;
  std::string line_read_;  // the line read last; read_on returns it when it matches
};

}  // namespace ombrelix::detect
