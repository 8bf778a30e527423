// Only console/ draws: detect/ shows its findings through interfaces it declares, and run/
// calls console's screens. The rule is written in docs/HOUSE_RULES.md.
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

// The layers that sequence and compare but draw nothing themselves.
const std::vector<std::string> kNonDrawingLayers = {"detect", "run"};

// The console primitives of platform::Services (also when reached through its screen model,
// or a screen model of one's own) and the pieces console builds every screen from.
const std::regex kDrawingCall(
    R"(\b(set_colour|move_cursor|print|print_number|print_glyph_line|print_glyph_column|)"
    R"(clear_screen|as_one_change)\s*\()"
    R"(|\bconsole::(draw|column_of|cells_of|block_of)\b)"
    R"(|#\s*include\s*"platform/screen_model\.h")");

std::string without_line_comment(const std::string& line) {
  const std::size_t comment = line.find("//");
  return comment == std::string::npos ? line : line.substr(0, comment);
}

// Every line of the non-drawing layers that draws, as "file:line: text".
std::vector<std::string> drawing_calls(const fs::path& source_root) {
  std::vector<std::string> calls;
  for (const std::string& layer : kNonDrawingLayers) {
    if (!fs::is_directory(source_root / layer))
      continue;
    for (const auto& entry : fs::recursive_directory_iterator(source_root / layer)) {
      if (!entry.is_regular_file())
        continue;
      std::ifstream file(entry.path());
      int number = 0;
      for (std::string line; std::getline(file, line);) {
        ++number;
        if (std::regex_search(without_line_comment(line), kDrawingCall)) {
          calls.push_back(fs::relative(entry.path(), source_root).string() + ":" +
                          std::to_string(number) + ": " + line);
        }
      }
    }
  }
  std::sort(calls.begin(), calls.end());
  return calls;
}

TEST(DrawingLayerTest, DetectAndRunDrawNothing) {
  EXPECT_EQ(drawing_calls(fs::path(OMBRELIX_SOURCE_DIR) / "src"), std::vector<std::string>{});
}

TEST(DrawingLayerTest, TheCheckFindsEachKindOfDrawing) {
  const platform::TempFolder tree;
  fs::create_directories(tree / "detect");
  fs::create_directories(tree / "run");
  fs::create_directories(tree / "console");
  tree.write("detect/comparison.cpp",
             "  services.set_colour(11, 0);\n"
             "  // print(the notice) is console's\n"
             "  services.print_glyph_line(3, 4, 'x');\n"
             "  found.changed_line_found();\n");
  tree.write("run/scan.cpp",
             "#include \"platform/screen_model.h\"\n"
             "#include \"console/panels.h\"\n"
             "  console::draw(services, 4, 0, 5, 10, text);\n"
             "  console::show_final_screen(services);\n"
             "  services.screen().print(\"x\", true);\n"
             "  device.present(services.screen(), true);\n");
  tree.write("console/panels.cpp", "  services.print(text);\n");
  EXPECT_EQ(drawing_calls(tree.path()),
            (std::vector<std::string>{
                "detect/comparison.cpp:1:   services.set_colour(11, 0);",
                "detect/comparison.cpp:3:   services.print_glyph_line(3, 4, 'x');",
                "run/scan.cpp:1: #include \"platform/screen_model.h\"",
                "run/scan.cpp:3:   console::draw(services, 4, 0, 5, 10, text);",
                "run/scan.cpp:5:   services.screen().print(\"x\", true);",
            }));
}

}  // namespace
}  // namespace ombrelix
