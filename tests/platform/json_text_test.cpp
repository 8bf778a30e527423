#include "platform/json_text.h"

#include <gtest/gtest.h>

namespace ombrelix::platform {
namespace {

TEST(JsonTextTest, EscapesWhatJsonAndATerminalNeedAndMendsBrokenUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  for (const Case& c : {
           Case{"plain", R"("plain")"},
           Case{"\"quoted\" \\path\\", R"("\"quoted\" \\path\\")"},
           Case{"tab\tcr\rlf\n", R"("tab\tcr\rlf\n")"},
           Case{std::string("nul\0esc\x1b del\x7f", 13), R"("nul\u0000esc\u001b del\u007f")"},
           // C1 controls (CSI among them) reach no terminal raw either.
           Case{"\xC2\x9B"
                "31m \xC2\x85",
                R"("\u009b31m \u0085")"},
           Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8E",
                "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8E\""},
           // Bytes that are no UTF-8: a lone high byte, a cut sequence, an overlong form.
           Case{"a\xE9z", "\"a\xEF\xBF\xBDz\""},
           Case{"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
           Case{"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
       }) {
    EXPECT_EQ(json_string(c.text), c.json) << c.text;
  }
}

TEST(JsonTextTest, ObjectsAndArraysKeepTheOrderOfTheirFields) {
  std::string empty;
  JsonObject(empty).end();
  EXPECT_EQ(empty, "{}");
  std::string out;
  JsonObject object(out);
  object.number("n", -3).string("s", "x").boolean("b", true).null("z");
  JsonArray array(object.field("a"));
  array.string("p").string("q");
  array.end();
  object.end();
  EXPECT_EQ(out, R"({"n":-3,"s":"x","b":true,"z":null,"a":["p","q"]})");
}

// Code page text is decoded on the way: the five bytes Windows-1252 leaves undefined are C1
// controls and escaped; in code page 437 the house (0x7F) and the high half are glyphs.
TEST(JsonTextTest, CodePageTextBecomesUtf8) {
  EXPECT_EQ(json_string("caf\xE9 \x80 \x9F \x81\x7f", TextCode::kCp1252),
            "\"caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \\u0081\\u007f\"");
  EXPECT_EQ(json_string("\x1b\x7f\x82\xB3", TextCode::kCp437),
            "\"\\u001b\xE2\x8C\x82\xC3\xA9\xE2\x94\x82\"");
}

}  // namespace
}  // namespace ombrelix::platform
