#include "platform/error.h"

#include <gtest/gtest.h>

namespace ombrelix::platform {
namespace {

TEST(ErrorTest, CarriesItsNumberAndText) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {5, "Illegal function call"},
      {7, "Out of memory"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {67, "Too many files"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_text(c.number), c.text) << c.number;
    EXPECT_EQ(Error(c.number).number(), c.number);
  }
}

// The report names the file as drive C: and the host show it; a name's control bytes come
// from the drive or the caller's environment and must not act on the terminal it goes to.
TEST(ErrorTest, ReportNamesBothPlacesWithControlsShownInCaretForm) {
  Error plain(53);
  plain.set_place("open for input", "C:\\WINDOWS\\ombrelix\\reg.txt",
                  "/c/WINDOWS/ombrelix/reg.txt");
  EXPECT_EQ(error_report(plain),
            "error 53 (File not found) in open for input of C:\\WINDOWS\\ombrelix\\reg.txt "
            "(/c/WINDOWS/ombrelix/reg.txt)");
  Error hostile(76);
  hostile.set_place("open for input", "C:\\A\x1b]0;x\x07", "/d\x1b[2J/A");
  EXPECT_EQ(error_report(hostile),
            "error 76 (Path not found) in open for input of C:\\A^[]0;x^G (/d^[[2J/A)");
}

}  // namespace
}  // namespace ombrelix::platform
