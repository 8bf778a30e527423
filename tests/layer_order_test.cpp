// The layers of src/ include only downwards. The order is written in docs/HOUSE_RULES.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ombrelix {
namespace {

namespace fs = std::filesystem;

// Lowest first: a file may include its own layer and the layers before it.
const std::vector<std::string> kLayers = {"platform", "store", "logs", "detect", "console", "run"};

int rank_of(const std::string& layer) {
  const auto found = std::find(kLayers.begin(), kLayers.end(), layer);
  return found == kLayers.end() ? -1 : static_cast<int>(found - kLayers.begin());
}

// Every include of the source tree that points up the order, as "file: included", and every
// folder of it that is no layer.
std::vector<std::string> layer_faults(const fs::path& source_root) {
  std::vector<std::string> faults;
  for (const auto& folder : fs::directory_iterator(source_root)) {
    if (folder.is_directory() && rank_of(folder.path().filename().string()) < 0)
      faults.push_back(folder.path().filename().string() + "/ is in no layer");
  }
  const std::regex include(R"(^\s*#\s*include\s*"([a-z_0-9]+)/)");
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    const fs::path relative = fs::relative(entry.path(), source_root);
    const std::string name = relative.filename().string();
    // A program stands above every layer.
    if (!entry.is_regular_file() || name.ends_with("_main.cpp"))
      continue;
    const int own_rank = rank_of(relative.begin()->string());
    std::ifstream file(entry.path());
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
      if (std::regex_search(line, match, include) && rank_of(match[1]) > own_rank)
        faults.push_back(relative.string() + ": " + line);
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

TEST(LayerOrderTest, NoIncludeOfTheSourcesPointsUpTheOrder) {
  EXPECT_EQ(layer_faults(fs::path(OMBRELIX_SOURCE_DIR) / "src"), std::vector<std::string>{});
}

TEST(LayerOrderTest, TheCheckFindsAnIncludeUpTheOrderAndAFolderInNoLayer) {
  const platform::TempFolder tree;
  fs::create_directories(tree / "detect");
  fs::create_directories(tree / "extra");
  fs::create_directories(tree / "run");
  tree.write("detect/comparison.h",
             "#include \"platform/services.h\"\n#include \"run/run_state.h\"\n");
  tree.write("detect/comparison.cpp", "#include \"detect/comparison.h\"\n#include <vector>\n");
  tree.write("run/ombrelix_main.cpp", "#include \"run/run_state.h\"\n");
  EXPECT_EQ(layer_faults(tree.path()),
            (std::vector<std::string>{"detect/comparison.h: #include \"run/run_state.h\"",
                                      "extra/ is in no layer"}));
}

}  // namespace
}  // namespace ombrelix
