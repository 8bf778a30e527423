/*
 * Times Renderer::render at two extremes, a frame that is new throughout and a frame with one
 * changed cell. One renderer lives across each loop, since what it must send depends on the frame
 * before.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "platform/terminal/renderer.h"

namespace ombrelix::platform::terminal {
namespace {

Frame random_frame(std::mt19937& random) {
  Frame frame;
  for (Cell& cell : frame.cells) {
    cell.glyph = static_cast<std::uint8_t>(random() & 0xFF);
    cell.attribute = Attribute{static_cast<std::uint8_t>(random() % 16),
                               static_cast<std::uint8_t>(random() % 8), random() % 4 == 0};
  }
  return frame;
}

// The worst frame: every cell new, most with a colour change of their own.
void BM_RenderFullRepaint(benchmark::State& state) {
  // The fixed seed gives the same two frames in every run, so timings stay comparable.
  std::mt19937 random(437);
  const Frame frames[2] = {random_frame(random), random_frame(random)};
  Renderer renderer(GlyphSet::kUtf8);
  std::size_t bytes = 0;
  int which = 0;
  for (auto _ : state) {
    // The index goes 1, 0, 1 and so on, so no frame follows itself.
    const std::string out = renderer.render(frames[which ^= 1]);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RenderFullRepaint);

// The common frame: one progress tick changed one cell.
void BM_RenderOneChangedCell(benchmark::State& state) {
  Frame frame;
  Renderer renderer(GlyphSet::kUtf8);
  // Keeps the first full paint out of the timed loop.
  renderer.render(frame);
  int row = 1;
  for (auto _ : state) {
    // Flipping the glyph keeps a cell changing after row 22 wraps to 1.
    frame.cell(row, 40).glyph = frame.cell(row, 40).glyph == ' ' ? 0xDB : ' ';
    row = row % 22 + 1;
    benchmark::DoNotOptimize(renderer.render(frame).data());
  }
}
BENCHMARK(BM_RenderOneChangedCell);

}  // namespace
}  // namespace ombrelix::platform::terminal
