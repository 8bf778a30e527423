// The Wine registry reader on any file, each key and value turned into export lines as the
// export does: lines or a HiveError, nothing else.
#include <cstdint>
#include <string>

#include "platform/cp1252.h"
#include "platform/registry/regedit4_format.h"
#include "platform/registry/registry_export.h"
#include "platform/registry/wine_registry_file.h"

namespace {

using namespace ombrelix::platform;
using namespace ombrelix::platform::registry;

class Lines : public WineRegistryVisitor {
 public:
  void root(std::u16string_view path) override { out_ += cp1252_from_utf16(path); }
  void key(std::u16string_view path) override { append_key_lines(out_, cp1252_from_utf16(path)); }
  void value(const WineValue& value) override {
    std::string data = value.is_text ? cp1252_from_utf16(value.text) : value.bytes;
    append_value_line(out_, cp1252_from_utf16(value.name), value.type, data);
    if (out_.size() > (1 << 16))
      out_.clear();
  }

 private:
  std::string out_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Lines lines;
  try {
    read_wine_registry(std::string_view(reinterpret_cast<const char*>(data), size), "system.reg",
                       lines);
  } catch (const HiveError&) {
  }
  return 0;
}
