// ombrelix-make-hive: writes a Windows 9x registry file (CREG) from a REGEDIT4-like text.
//
//   ombrelix-make-hive [--keys-per-block N] [--tight] DESCRIPTION HIVE
//
// DESCRIPTION "-" reads standard input. --tight packs the key records with no spare tail.

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "creg/hive_text.h"
#include "creg/hive_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrelix-make-hive [--keys-per-block N] [--tight] DESCRIPTION HIVE\n";

std::string read_all(const std::string& name) {
  if (name == "-") {
    return {std::istreambuf_iterator<char>(std::cin), {}};
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + name);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ombrelix::tools::creg;
  HiveLayout layout;
  int next = 1;
  for (; next < argc && std::string_view(argv[next]).starts_with("--"); ++next) {
    const std::string_view option = argv[next];
    if (option == "--tight") {
      layout.spare_key_area = false;
    } else if (option == "--keys-per-block" && next + 1 < argc) {
      layout.keys_per_block = std::strtoul(argv[++next], nullptr, 10);
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (argc - next != 2) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    write_hive(argv[next + 1], parse_hive_text(read_all(argv[next])), layout);
  } catch (const std::exception& e) {
    std::cerr << "ombrelix-make-hive: " << argv[next] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
