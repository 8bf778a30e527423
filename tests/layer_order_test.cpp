// The layers of src/ include only downwards, and so do the folders inside platform/. The order
// is written in docs/HOUSE_RULES.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace ombrelix {
namespace {

namespace fs = std::filesystem;

// Lowest first: a file may include its own layer and the layers before it.
const std::vector<std::string> kLayers = {"platform", "store", "logs", "detect", "console", "run"};

// Inside platform/: what each of its folders may include. The primitives in platform/ itself
// include none of the folders; the registry export stands on them, the command interpreter on
// both; the terminal device stands on the primitives alone; the disk image front end on the
// primitives and the command interpreter's FAT reader.
const std::map<std::string, std::set<std::string>> kPlatformOrder = {
    {"platform", {"platform"}},
    {"platform/registry", {"platform", "platform/registry"}},
    {"platform/command", {"platform", "platform/registry", "platform/command"}},
    {"platform/terminal", {"platform", "platform/terminal"}},
    {"platform/disk_image", {"platform", "platform/command", "platform/disk_image"}},
};

// The terminal device is the programs' own: no layer above platform/ includes it.
const std::string kProgramsOnly = "platform/terminal";

bool is_platform_part(const std::string& part) {
  return kPlatformOrder.contains(part);
}

int rank_of(const std::string& layer) {
  const auto found = std::find(kLayers.begin(), kLayers.end(), layer);
  return found == kLayers.end() ? -1 : static_cast<int>(found - kLayers.begin());
}

// The layer of a path under src/ ("detect/comparison.h"), or for platform/ the folder of it
// ("platform/command/dir_format.h" is in platform/command, "platform/drive.h" in platform).
std::string part_of(const fs::path& relative) {
  auto component = relative.begin();
  const std::string layer = component->string();
  if (layer != "platform" || ++component == relative.end() ||
      std::next(component) == relative.end())
    return layer;
  return layer + "/" + component->string();
}

bool may_include(const std::string& from, const std::string& included) {
  if (is_platform_part(from))
    return kPlatformOrder.at(from).contains(included);
  if (is_platform_part(included))
    return included != kProgramsOnly;
  return rank_of(included) <= rank_of(from);
}

// Every folder of the source tree that is no layer or no part of platform/.
std::vector<std::string> folders_out_of_order(const fs::path& source_root) {
  std::vector<std::string> faults;
  for (const auto& folder : fs::directory_iterator(source_root)) {
    const std::string name = folder.path().filename().string();
    if (folder.is_directory() && rank_of(name) < 0)
      faults.push_back(name + "/ is in no layer");
  }
  if (fs::is_directory(source_root / "platform")) {
    for (const auto& folder : fs::directory_iterator(source_root / "platform")) {
      const std::string name = "platform/" + folder.path().filename().string();
      if (folder.is_directory() && !is_platform_part(name))
        faults.push_back(name + "/ is in no place of the platform's order");
    }
  }
  return faults;
}

// Every include of the source tree that points up the order, as "file: included", and every
// folder of it that has no place in the order.
std::vector<std::string> layer_faults(const fs::path& source_root) {
  std::vector<std::string> faults = folders_out_of_order(source_root);
  const std::regex include(R"re(^\s*#\s*include\s*"([a-z_0-9/]+\.h)")re");
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    const fs::path relative = fs::relative(entry.path(), source_root);
    // A program stands above every layer.
    if (!entry.is_regular_file() || relative.filename().string().ends_with("_main.cpp"))
      continue;
    const std::string own_part = part_of(relative);
    std::ifstream file(entry.path());
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
      if (std::regex_search(line, match, include) &&
          !may_include(own_part, part_of(fs::path(match[1].str()))))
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

TEST(LayerOrderTest, TheCheckHoldsThePlatformsFoldersToTheirOrder) {
  const platform::TempFolder tree;
  for (const char* folder :
       {"platform/command", "platform/registry", "platform/terminal", "platform/extra", "run"})
    fs::create_directories(tree / folder);
  tree.write("platform/drive.h", "#include \"platform/command/dir_format.h\"\n");
  tree.write("platform/registry/hive_lines.h",
             "#include \"platform/cp437.h\"\n#include \"platform/command/dir_format.h\"\n");
  tree.write("platform/command/dir_format.h",
             "#include \"platform/registry/hive_lines.h\"\n#include \"platform/drive.h\"\n"
             "#include \"platform/terminal/renderer.h\"\n");
  tree.write("platform/terminal/renderer.h",
             "#include \"platform/screen_model.h\"\n#include \"platform/registry/hive_lines.h\"\n");
  tree.write(
      "run/drive_claim.cpp",
      "#include \"platform/command/dir_format.h\"\n#include \"platform/terminal/renderer.h\"\n");
  tree.write("run/ombrelix_main.cpp", "#include \"platform/terminal/renderer.h\"\n");
  EXPECT_EQ(layer_faults(tree.path()),
            (std::vector<std::string>{
                "platform/command/dir_format.h: #include \"platform/terminal/renderer.h\"",
                "platform/drive.h: #include \"platform/command/dir_format.h\"",
                "platform/extra/ is in no place of the platform's order",
                "platform/registry/hive_lines.h: #include \"platform/command/dir_format.h\"",
                "platform/terminal/renderer.h: #include \"platform/registry/hive_lines.h\"",
                "run/drive_claim.cpp: #include \"platform/terminal/renderer.h\""}));
}

}  // namespace
}  // namespace ombrelix
