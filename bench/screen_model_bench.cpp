#include <benchmark/benchmark.h>

#include <string>

#include "console/progress_bar.h"
#include "platform/batch_device.h"
#include "platform/number_form.h"
#include "platform/screen_model.h"
#include "platform/services.h"
#include "scratch_drive.h"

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

// The progress bar as a scan draws it on the batch run's device: a tick before and a step after
// each line read, and a wipe of both columns at every 18th step.
void BM_ProgressBarPerLine(benchmark::State& state) {
  BatchDevice device;
  Drive drive("/nonexistent-drive-c");
  bench::NoCommands runner;
  Services services(device, drive, runner);
  console::ProgressBar progress(services);
  for (auto _ : state) {
    progress.tick();
    progress.step();
  }
  benchmark::DoNotOptimize(services.screen().version());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgressBarPerLine);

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
