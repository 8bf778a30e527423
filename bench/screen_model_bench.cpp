#include <benchmark/benchmark.h>

#include <string>

#include "platform/number_form.h"
#include "platform/screen_model.h"

namespace ombrelix::platform {
namespace {

// The report viewer's worst case: long file lines printed with line ends, so every line
// wraps and every row scrolls the 24-row area.
void BM_PrintScrollingLines(benchmark::State& state) {
  ScreenModel screen;
  const std::string line(120, 'x');
  screen.move_cursor(24, 1);
  for (auto _ : state) {
    screen.print(line, true);
    benchmark::DoNotOptimize(screen.version());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintScrollingLines);

// One progress tick: colour, position and a single glyph, as a scan draws per line read.
void BM_DrawOneGlyph(benchmark::State& state) {
  ScreenModel screen;
  int row = 1;
  for (auto _ : state) {
    screen.set_colour(10, 0);
    screen.move_cursor(row, 40);
    screen.print("\xdb", true);
    row = row % 22 + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawOneGlyph);

void BM_NumberForm(benchmark::State& state) {
  double value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number_form(value));
    value += 1;
  }
}
BENCHMARK(BM_NumberForm);

}  // namespace
}  // namespace ombrelix::platform
