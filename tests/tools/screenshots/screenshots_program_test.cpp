// ombrelix-screenshots as make screenshots runs it, with Debian's console fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/crlf_files.h"
#include "support/temp_folder.h"

namespace ombrelix::tools::screenshots {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFonts[] = {"/usr/share/consolefonts/Uni2-VGA16.psf.gz",
                                  "/usr/share/consolefonts/FullGreek-VGA16.psf.gz"};

// Stops at the end of the bytes, so a PNG cut short gives a wrong number and a failed expectation
// instead of a read past the end. The bytes 00 00 02 D0 give 720.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i)
    value = value << 8 | std::uint8_t(bytes[i]);
  return value;
}

TEST(ScreenshotsProgramTest, DrawsTheFiveScreensOfTheDemo) {
  for (const char* font : kFonts) {
    if (!fs::exists(font))
      GTEST_SKIP() << font << " is missing (Debian package console-setup-linux)";
  }
  platform::TempFolder folder;
  std::string command = std::string(OMBRELIX_BINARY_DIR) + "/ombrelix-screenshots '" +
                        (folder / "screens").string() + "'";
  for (const char* font : kFonts) {
    // The stem loses only the last extension: Uni2-VGA16.psf.gz is unpacked to Uni2-VGA16.psf.
    const fs::path unpacked = folder.path() / fs::path(font).stem();
    ASSERT_EQ(
        std::system(("gzip -dc '" + std::string(font) + "' > '" + unpacked.string() + "'").c_str()),
        0);
    // The fonts follow the output folder on the command line in the order of kFonts.
    command += " '" + unpacked.string() + "'";
  }
  ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;

  std::string title;
  for (const char* name : {"title", "disclaimer", "scan", "report", "final"}) {
    const std::string png = testing::read_bytes(folder / "screens" / (std::string(name) + ".png"));
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
    // The eight signature bytes are followed by the chunk's length, its type at 12, then the width
    // at 16 and the height at 20.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian(png, 16), 720u) << name << ": 80 cells of 9 pixels";
    EXPECT_EQ(big_endian(png, 20), 400u) << name << ": 25 rows of 16 pixels";
    // The first screen is kept and each later one is compared with it alone, not with the others.
    if (title.empty())
      title = png;
    else
      EXPECT_NE(png, title) << name << " shows another screen";
  }
}

}  // namespace
}  // namespace ombrelix::tools::screenshots
