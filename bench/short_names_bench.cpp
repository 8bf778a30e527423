#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/command/short_names.h"

namespace ombrelix::platform::command {
namespace {

// A folder of long names that share their first eight characters, so that every one needs a
// tail and all of them compete for the tails of one basis. The time per name should stay flat
// as the folder grows.
std::vector<std::string> names_with_a_common_start(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    names.push_back("Long common start name " + std::to_string(i) + ".txt");
  return names;
}

void BM_ShortNamesCommonStart(benchmark::State& state) {
  const std::vector<std::string> names =
      names_with_a_common_start(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(assign_short_names(names));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortNamesCommonStart)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

// The reference search from ~1 for every name, for comparison.
void BM_ShortNamesCommonStartStepwise(benchmark::State& state) {
  const std::vector<std::string> names =
      names_with_a_common_start(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(assign_short_names_stepwise(names));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortNamesCommonStartStepwise)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrelix::platform::command
