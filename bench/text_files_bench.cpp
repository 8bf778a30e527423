#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text_files.h"
#include "support/temp_folder.h"

namespace ombrelix::platform {
namespace {

// A directory listing of the size a full Windows\system folder gives: lines of about 40
// characters ending in CR LF.
std::filesystem::path write_listing(const std::filesystem::path& folder, int lines) {
  const std::filesystem::path file = folder / "listing.txt";
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < lines; ++i) {
    out << "FILE" << i << "   DLL        12,345  01-09-00  10:04a\r\n";
  }
  return file;
}

void BM_ReadListing(benchmark::State& state) {
  TempFolder folder;
  const auto file = write_listing(folder.path(), static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    TextFiles files;
    files.open(file, FileMode::input, 1);
    while (!files.at_end(1))
      bytes += files.read_line(1).size() + 2;
    files.close(1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReadListing)->Arg(1000)->Arg(20000);

// A log record: open for append, one line, close, as the findings logs are written.
void BM_AppendRecord(benchmark::State& state) {
  TempFolder folder;
  const auto log = folder.path() / "log.txt";
  TextFiles files;
  for (auto _ : state) {
    files.open(log, FileMode::append, 3);
    files.write_line(3, "new\\changed ==> FILE1234 DLL        12,345  01-09-00  10:04a");
    files.close(3);
  }
}
BENCHMARK(BM_AppendRecord);

// The same record while the log's handle is kept between records, as during a comparison:
// one write per record.
void BM_AppendRecordKeptOpen(benchmark::State& state) {
  TempFolder folder;
  const auto log = folder.path() / "log.txt";
  TextFiles files;
  files.keep_appends_open(true);
  for (auto _ : state) {
    files.open(log, FileMode::append, 3);
    files.write_line(3, "new\\changed ==> FILE1234 DLL        12,345  01-09-00  10:04a");
    files.close(3);
  }
}
BENCHMARK(BM_AppendRecordKeptOpen);

}  // namespace
}  // namespace ombrelix::platform
