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

}  // namespace
}  // namespace ombrelix::platform
