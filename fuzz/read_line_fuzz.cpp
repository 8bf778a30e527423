// Read line and at end on any file: every call ends, each line is read once, and once the
// file is at end read line raises 62.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/error.h"
#include "platform/text_files.h"

namespace {

const std::filesystem::path& scratch_file() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ombrelix-fuzz-" + std::to_string(::getpid()));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrelix::platform;
  std::ofstream(scratch_file(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  TextFiles files;
  files.open(scratch_file(), FileMode::input, 1);
  std::size_t bytes_in_lines = 0;
  std::size_t lines = 0;
  while (!files.at_end(1)) {
    bytes_in_lines += files.read_line(1).size();
    // Every line but a last one without a line end takes at least its CR.
    if (++lines > size + 1 || bytes_in_lines > size)
      std::abort();
  }
  try {
    files.read_line(1);
    std::abort();
  } catch (const Error& error) {
    if (error.number() != kInputPastEndOfFile)
      std::abort();
  }
  files.close(1);
  return 0;
}
