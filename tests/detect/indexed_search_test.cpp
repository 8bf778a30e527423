#include "detect/indexed_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/scan_status.h"
#include "detect/directory_comparison.h"
#include "detect/line_fields.h"
#include "detect/registry_comparison.h"
#include "detect/search_inputs.h"
#include "detect/settings_comparison.h"
#include "detect/stepwise_search.h"
#include "platform/files_kept_open.h"
#include "support/case_names.h"
#include "support/error_of.h"
#include "support/store_fixture.h"

// The indexed search against the stepwise search it stands in for: the same answer to every
// call, and the same findings, records, screens and error numbers from each comparison, with
// its logs kept open between records as the scans keep them.
namespace ombrelix::detect {
namespace {

using platform::error_of;

constexpr std::string_view kStore = "c:\\windows\\ombrelix\\";

// How the indexed search is set up: as the scans use it, with hashes that make distinct keys
// collide (all of them, or those with the same first character), and with a budget so small
// that the search gives up its index part-way through the first reading.
struct SearchVariant {
  const char* name;
  IndexedSearch::Options options;
};

std::uint32_t same_hash_for_all(std::string_view) {
  return 0;
}
std::uint32_t first_character_hash(std::string_view key) {
  return key.empty() ? 0 : static_cast<unsigned char>(key.front());
}

void PrintTo(const SearchVariant& variant, std::ostream* out) {
  *out << variant.name;
}

constexpr std::size_t kOneTextBlock = std::size_t{1} << 20;

const std::vector<SearchVariant>& search_variants() {
  static const std::vector<SearchVariant> variants{
      {"KeyHash", {}},
      {"AllKeysCollide", {same_hash_for_all, IndexedSearch::kDefaultBudget}},
      {"FirstCharacterHash", {first_character_hash, IndexedSearch::kDefaultBudget}},
      {"BudgetRunsOut", {IndexedSearch::key_hash, kOneTextBlock + 200}},
  };
  return variants;
}

std::string screen_cells(const platform::ScreenModel& screen) {
  std::string cells;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      const platform::Cell& cell = screen.cell(row, column);
      cells += static_cast<char>(cell.glyph);
      cells += static_cast<char>(cell.attribute.foreground + 16 * cell.attribute.background +
                                 (cell.attribute.blink ? 128 : 0));
    }
  }
  return cells;
}

// One comparison of the run with its files and logs.
struct ComparisonCase {
  const char* name;
  std::string_view current_copy;
  std::string_view baseline;
  std::string_view history;
  std::string_view run_log;
  void (*compare)(run::RunState& state, BaselineSearch& baseline);
};

void PrintTo(const ComparisonCase& comparison, std::ostream* out) {
  *out << comparison.name;
}

const std::vector<ComparisonCase>& comparison_cases() {
  static const std::vector<ComparisonCase> cases{
      {"WinIni", "win_ini.tmp", "win_ini.dir", "w_inilog.txt", "w_inilog.tmp",
       [](run::RunState& state, BaselineSearch& baseline) {
         console::ChangesFoundNotice notice(state.services, console::kWinIniNotice);
         compare_settings_file(state.services, state.progress, notice, kWinIniScan, baseline);
       }},
      {"SystemIni", "sys_ini.tmp", "sys_ini.dir", "s_inilog.txt", "s_inilog.tmp",
       [](run::RunState& state, BaselineSearch& baseline) {
         console::ChangesFoundNotice notice(state.services, console::kSystemIniNotice);
         compare_settings_file(state.services, state.progress, notice, kSystemIniScan, baseline);
       }},
      {"WindowsDirectory", "wincomp.dir", "win.dir", "win_log.txt", "win_log.tmp",
       [](run::RunState& state, BaselineSearch& baseline) {
         console::ChangeCounters counters(state.services, console::kWindowsCounters);
         compare_directory_listing(state.services, state.progress, counters, kWindowsDirectoryScan,
                                   state.windows, baseline);
       }},
      {"SystemDirectory", "winc_sys.dir", "winsys.dir", "wsys_log.txt", "wsys_log.tmp",
       [](run::RunState& state, BaselineSearch& baseline) {
         console::ChangeCounters counters(state.services, console::kSystemCounters);
         compare_directory_listing(state.services, state.progress, counters, kSystemDirectoryScan,
                                   state.system, baseline);
       }},
      {"Registry", "reg.now", "reg.txt", "reg_log.txt", "reg_log.tmp",
       [](run::RunState& state, BaselineSearch& baseline) {
         console::ChangesFoundNotice notice(state.services, console::kRegistryNotice);
         compare_registry(state.services, state.progress, notice, baseline);
       }},
  };
  return cases;
}

// Everything a comparison leaves behind that anyone can see.
struct Outcome {
  int error = 0;
  std::string history;
  std::string run_log;
  std::string screen;
  detect::DirectoryCounts windows;
  detect::DirectoryCounts system;
  bool searched_stepwise = false;
};

enum class Search { kStepwise, kIndexed };

// What happens to the baseline between the first miss and the reopening that follows it.
enum class Meanwhile {
  kNothing,
  kVanishes,     // removed: the reopening fails
  kRewritten,    // other bytes written in place, with the same size and modification time
  kRenamedOver,  // such a file written beside it and renamed over it
};

// The baseline's bytes turned a third of the way round: the same size, other lines (unless
// every line is the same).
std::string turned(const std::string& bytes) {
  const std::size_t at = bytes.size() / 3;
  return bytes.substr(at) + bytes.substr(0, at);
}

void write_with_time_of(const std::filesystem::path& file, const std::string& bytes,
                        const struct stat& time_of) {
  testing::write_bytes(file, bytes);
  const struct timespec times[2] = {time_of.st_atim, time_of.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

void change_baseline(const std::filesystem::path& baseline, Meanwhile meanwhile) {
  if (meanwhile == Meanwhile::kNothing)
    return;
  struct stat before {};
  ASSERT_EQ(::stat(baseline.c_str(), &before), 0);
  const std::string other = turned(testing::read_bytes(baseline));
  switch (meanwhile) {
    case Meanwhile::kNothing:
      break;
    case Meanwhile::kVanishes:
      std::filesystem::remove(baseline);
      break;
    case Meanwhile::kRewritten:
      write_with_time_of(baseline, other, before);
      break;
    case Meanwhile::kRenamedOver: {
      const std::filesystem::path beside = baseline.string() + ".new";
      write_with_time_of(beside, other, before);
      std::filesystem::rename(beside, baseline);
      break;
    }
  }
}

// Hands every call on to the search, and changes the baseline on the way to the first start
// over, which follows the first miss.
class ChangeAtFirstStartOver : public BaselineSearch {
 public:
  ChangeAtFirstStartOver(BaselineSearch& search, std::filesystem::path baseline,
                         Meanwhile meanwhile)
      : search_(search), baseline_(std::move(baseline)), meanwhile_(meanwhile) {}

  std::optional<std::string_view> find(std::string_view key, std::size_t key_width) override {
    return search_.find(key, key_width);
  }
  void start_over() override {
    change_baseline(baseline_, std::exchange(meanwhile_, Meanwhile::kNothing));
    search_.start_over();
  }

 private:
  BaselineSearch& search_;
  std::filesystem::path baseline_;
  Meanwhile meanwhile_;
};

// What a history log holds from earlier runs: a Ctrl-Z where the next record begins.
constexpr std::string_view kEarlierHistory = "end of report\r\n\x1a";

// Runs one comparison on a drive of its own, as the run sequence does: both files opened,
// the comparison, both files closed. The indexed search runs as the scans run it, with the
// logs kept open between records; the stepwise search with a log opened for each record, as
// the records were always written. With meanwhile, the baseline changes on the way to the
// first start over.
Outcome compare_on_fresh_drive(const ComparisonCase& comparison, const SearchInputs& inputs,
                               Search kind, const SearchVariant& variant = {},
                               Meanwhile meanwhile = Meanwhile::kNothing) {
  testing::StoreFixture side;
  testing::write_bytes(side.drive.store(comparison.current_copy), inputs.current);
  testing::write_bytes(side.drive.store(comparison.baseline), inputs.baseline);
  testing::write_bytes(side.drive.store(comparison.history), kEarlierHistory);
  const std::string baseline_path = std::string(kStore) + std::string(comparison.baseline);
  Outcome outcome;
  outcome.error = error_of([&] {
    side.services.open_input(std::string(kStore) + std::string(comparison.current_copy),
                             kCurrentCopyNumber);
    side.services.open_input(baseline_path, kBaselineNumber);
    std::unique_ptr<BaselineSearch> search;
    std::optional<platform::FilesKeptOpen> logs_between_records;
    if (kind == Search::kStepwise) {
      search = std::make_unique<StepwiseSearch>(side.services, baseline_path);
    } else {
      search = std::make_unique<IndexedSearch>(side.services, baseline_path, variant.options);
      logs_between_records.emplace(side.services);
    }
    ChangeAtFirstStartOver changing(*search, side.drive.store(comparison.baseline), meanwhile);
    comparison.compare(side.state, changing);
    logs_between_records.reset();
    if (kind == Search::kIndexed)
      outcome.searched_stepwise = static_cast<IndexedSearch&>(*search).searches_stepwise();
    side.services.close(kCurrentCopyNumber);
    side.services.close(kBaselineNumber);
  });
  if (side.drive.store_has(comparison.history))
    outcome.history = testing::read_bytes(side.drive.store(comparison.history));
  if (side.drive.store_has(comparison.run_log))
    outcome.run_log = testing::read_bytes(side.drive.store(comparison.run_log));
  outcome.screen = screen_cells(side.screen());
  outcome.windows = side.state.windows;
  outcome.system = side.state.system;
  return outcome;
}

void expect_same_outcome(const Outcome& indexed, const Outcome& stepwise) {
  EXPECT_EQ(indexed.error, stepwise.error);
  EXPECT_EQ(indexed.run_log, stepwise.run_log);
  EXPECT_EQ(indexed.history, stepwise.history);
  EXPECT_TRUE(indexed.screen == stepwise.screen) << "the screens differ";
  for (const auto& [of_indexed, of_stepwise] :
       {std::pair{indexed.windows, stepwise.windows}, std::pair{indexed.system, stepwise.system}}) {
    EXPECT_EQ(of_indexed.new_or_changed, of_stepwise.new_or_changed);
    EXPECT_EQ(of_indexed.size_variations, of_stepwise.size_variations);
  }
}

using DifferentialParam = std::tuple<ComparisonCase, InputCase, SearchVariant>;

class IndexedComparisonTest : public ::testing::TestWithParam<DifferentialParam> {};

TEST_P(IndexedComparisonTest, FindsWhatTheStepwiseSearchFindsInTheSameOrder) {
  const auto& [comparison, input_case, variant] = GetParam();
  std::mt19937 random(20260324);
  for (int round = 0; round < input_case.rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const SearchInputs inputs = input_case.generate(random);
    const Outcome stepwise = compare_on_fresh_drive(comparison, inputs, Search::kStepwise);
    const Outcome indexed = compare_on_fresh_drive(comparison, inputs, Search::kIndexed, variant);
    expect_same_outcome(indexed, stepwise);
    if (variant.options.budget == IndexedSearch::kDefaultBudget) {
      EXPECT_FALSE(indexed.searched_stepwise);
    }
    if (HasFailure())
      return;
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, IndexedComparisonTest,
                         ::testing::Combine(::testing::ValuesIn(comparison_cases()),
                                            ::testing::ValuesIn(input_cases()),
                                            ::testing::ValuesIn(search_variants())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name + "_" + std::get<2>(info.param).name;
                         });

struct MeanwhileCase {
  const char* name;
  Meanwhile meanwhile;
};

void PrintTo(const MeanwhileCase& meanwhile, std::ostream* out) {
  *out << meanwhile.name;
}

const std::vector<MeanwhileCase>& meanwhile_cases() {
  static const std::vector<MeanwhileCase> cases{
      {"Rewritten", Meanwhile::kRewritten},
      {"RenamedOver", Meanwhile::kRenamedOver},
  };
  return cases;
}

class ChangedBaselineTest
    : public ::testing::TestWithParam<std::tuple<ComparisonCase, MeanwhileCase, SearchVariant>> {};

// A baseline replaced or rewritten between a miss and its reopening is another file from then
// on: its lines are searched as they now stand, not as the first reading kept them.
TEST_P(ChangedBaselineTest, IsSearchedAsItNowIsFromTheReopeningOn) {
  const auto& [comparison, meanwhile, variant] = GetParam();
  std::mt19937 random(20261225);
  // A quarter of each input's rounds: every round here changes the baseline.
  for (const InputCase& input_case : input_cases()) {
    for (int round = 0; round < input_case.rounds / 4 + 1; ++round) {
      SCOPED_TRACE(std::string(input_case.name) + " round " + std::to_string(round));
      const SearchInputs inputs = input_case.generate(random);
      const Outcome stepwise =
          compare_on_fresh_drive(comparison, inputs, Search::kStepwise, {}, meanwhile.meanwhile);
      const Outcome indexed = compare_on_fresh_drive(comparison, inputs, Search::kIndexed, variant,
                                                     meanwhile.meanwhile);
      expect_same_outcome(indexed, stepwise);
      if (HasFailure())
        return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Comparisons, ChangedBaselineTest,
                         ::testing::Combine(::testing::ValuesIn(comparison_cases()),
                                            ::testing::ValuesIn(meanwhile_cases()),
                                            ::testing::ValuesIn(search_variants())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name + "_" + std::get<2>(info.param).name;
                         });

class VanishedBaselineTest : public ::testing::TestWithParam<ComparisonCase> {};

// The first miss reopens the baseline, which is gone: error 53 there, after the same records.
TEST_P(VanishedBaselineTest, FailsAtTheSameReopeningAfterTheSameRecords) {
  const ComparisonCase& comparison = GetParam();
  const SearchInputs inputs{testing::crlf_text({"\"a\"=\"1\"", "\"b\"=\"2\""}),
                            testing::crlf_text({"\"a\"=\"1\"", "\"new\"=\"3\"", "\"b\"=\"2\""})};
  const Outcome stepwise =
      compare_on_fresh_drive(comparison, inputs, Search::kStepwise, {}, Meanwhile::kVanishes);
  const Outcome indexed =
      compare_on_fresh_drive(comparison, inputs, Search::kIndexed, {}, Meanwhile::kVanishes);
  EXPECT_EQ(stepwise.error, platform::kFileNotFound);
  EXPECT_NE(stepwise.run_log, "");
  expect_same_outcome(indexed, stepwise);
}

INSTANTIATE_TEST_SUITE_P(Comparisons, VanishedBaselineTest, ::testing::ValuesIn(comparison_cases()),
                         testing::NameOfCase());

// Two searches over the same baseline on two drives, each with its file 2 open.
class SearchPair {
 public:
  SearchPair(const std::string& baseline, const IndexedSearch::Options& options) {
    for (testing::StoreFixture* side : {&stepwise_side_, &indexed_side_}) {
      testing::write_bytes(side->drive.store("win_ini.dir"), baseline);
      side->services.open_input(kPath, kBaselineNumber);
    }
    stepwise.emplace(stepwise_side_.services, kPath);
    indexed.emplace(indexed_side_.services, kPath, options);
  }

  // The baseline's lines as the reader splits them.
  InputLines baseline_lines() {
    platform::TextFiles files;
    files.open(stepwise_side_.drive.store("win_ini.dir"), platform::FileMode::input, 1);
    InputLines lines;
    while (!files.at_end(1))
      lines.push_back(files.read_line(1));
    return lines;
  }

  void remove_baselines() {
    for (testing::StoreFixture* side : {&stepwise_side_, &indexed_side_})
      std::filesystem::remove(side->drive.store("win_ini.dir"));
  }

  static constexpr std::string_view kPath = "c:\\windows\\ombrelix\\win_ini.dir";
  std::optional<StepwiseSearch> stepwise;
  std::optional<IndexedSearch> indexed;

 private:
  testing::StoreFixture stepwise_side_;
  testing::StoreFixture indexed_side_;
};

class IndexedSearchCallsTest
    : public ::testing::TestWithParam<std::tuple<InputCase, SearchVariant>> {};

// Calls the comparisons never make are answered the same too: a start over without a miss,
// a search after a miss without a start over, and a change of key width.
TEST_P(IndexedSearchCallsTest, EveryCallAnswersAsTheStepwiseSearch) {
  const auto& [input_case, variant] = GetParam();
  std::mt19937 random(19990315);
  for (int round = 0; round < input_case.rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    SearchPair pair(input_case.generate(random).baseline, variant.options);
    InputLines keys = pair.baseline_lines();
    for (std::size_t extra = keys.size(); extra > 0; --extra)
      keys.push_back(below(random, 2) ? random_line(random) : keys[below(random, keys.size())]);
    keys.push_back("");
    std::size_t width = below(random, 2) ? kWholeLine : kListingKeyWidth;
    for (int call = 0; call < 80; ++call) {
      if (below(random, 20) == 0)
        width = width == kWholeLine ? kListingKeyWidth : kWholeLine;
      const std::string_view key = std::string_view(pick(random, keys)).substr(0, width);
      const auto expected = pair.stepwise->find(key, width);
      ASSERT_EQ(pair.indexed->find(key, width), expected) << "call " << call;
      if (expected ? below(random, 20) == 0 : below(random, 5) != 0) {
        pair.stepwise->start_over();
        pair.indexed->start_over();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, IndexedSearchCallsTest,
                         ::testing::Combine(::testing::ValuesIn(input_cases()),
                                            ::testing::ValuesIn(search_variants())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

TEST(IndexedSearchTest, BaselineGoneAfterAMissFailsTheStartOverAndLeavesFileTwoClosed) {
  SearchPair pair(testing::crlf_text({"a", "b"}), {});
  EXPECT_EQ(pair.indexed->find("b", kWholeLine), "b");
  EXPECT_EQ(pair.indexed->find("a", kWholeLine), std::nullopt);
  pair.remove_baselines();
  EXPECT_EQ(error_of([&] { pair.indexed->start_over(); }), platform::kFileNotFound);
  EXPECT_EQ(error_of([&] { pair.indexed->find("a", kWholeLine); }), platform::kBadFileNameOrNumber);
  pair.stepwise->find("b", kWholeLine);
  pair.stepwise->find("a", kWholeLine);
  EXPECT_EQ(error_of([&] { pair.stepwise->start_over(); }), platform::kFileNotFound);
  EXPECT_EQ(error_of([&] { pair.stepwise->find("a", kWholeLine); }),
            platform::kBadFileNameOrNumber);
}

// win.ini's baseline A B C is rewritten to A C after the miss of X: B is no longer there.
TEST(IndexedSearchTest, BaselineRewrittenAfterAMissIsSearchedAsItNowIs) {
  testing::StoreFixture side;
  testing::write_bytes(side.drive.store("win_ini.dir"), testing::crlf_text({"A", "B", "C"}));
  side.services.open_input(SearchPair::kPath, kBaselineNumber);
  IndexedSearch search(side.services, SearchPair::kPath);
  EXPECT_EQ(search.find("X", kWholeLine), std::nullopt);
  testing::write_bytes(side.drive.store("win_ini.dir"), testing::crlf_text({"A", "C"}));
  search.start_over();
  EXPECT_EQ(search.find("B", kWholeLine), std::nullopt);
  search.start_over();
  EXPECT_EQ(search.find("C", kWholeLine), "C");
  EXPECT_FALSE(search.searches_stepwise());
}

// Past its budget the search drops what it kept and goes on reading where it stands, as the
// stepwise search would; from then on every miss costs a reading of the baseline again.
TEST(IndexedSearchTest, BaselinePastTheBudgetIsSearchedStepByStep) {
  InputLines lines;
  for (int i = 0; i < 100; ++i)
    lines.push_back("line " + std::to_string(i));
  SearchPair pair(testing::crlf_text(lines), {IndexedSearch::key_hash, kOneTextBlock + 200});
  EXPECT_EQ(pair.indexed->find("line 3", kWholeLine), "line 3");
  EXPECT_FALSE(pair.indexed->searches_stepwise());
  EXPECT_EQ(pair.indexed->find("line 90", kWholeLine), "line 90");
  EXPECT_TRUE(pair.indexed->searches_stepwise());
  EXPECT_EQ(pair.indexed->find("line 3", kWholeLine), std::nullopt);
  pair.indexed->start_over();
  EXPECT_EQ(pair.indexed->find("line 3", kWholeLine), "line 3");
}

}  // namespace
}  // namespace ombrelix::detect
