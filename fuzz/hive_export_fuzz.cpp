// The hive reader and the export on any file: a registry text or a HiveError, nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry/hive_image.h"
#include "platform/registry/hive_lines.h"
#include "platform/registry/registry_export.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrelix::platform::registry;
  try {
    const HiveImage hive = HiveImage::from_bytes(
        std::string(reinterpret_cast<const char*>(data), size), "C:\\WINDOWS\\SYSTEM.DAT");
    std::size_t written = 0;
    write_hive_lines([&written](std::string_view text) { written += text.size(); }, hive,
                     "HKEY_LOCAL_MACHINE");
    if (written == 0)
      std::abort();
  } catch (const HiveError&) {
  }
  return 0;
}
