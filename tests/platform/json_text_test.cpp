#include "platform/json_text.h"

#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "platform/cp437.h"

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
  EXPECT_EQ(JsonObject().text(), "{}");
  EXPECT_EQ(JsonObject()
                .number("n", -3)
                .string("s", "x")
                .boolean("b", true)
                .null("z")
                .json("a", JsonArray().string("p").json("1").text())
                .text(),
            R"({"n":-3,"s":"x","b":true,"z":null,"a":["p",1]})");
}

TEST(JsonTextTest, CodePagesDecodeToUtf8) {
  EXPECT_EQ(cp1252_to_utf8("caf\xE9 \x80 \x9F \x81"), "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \xC2\x81");
  // Control codes stay for the JSON form to escape; the house and the high half are glyphs.
  EXPECT_EQ(cp437_text_to_utf8("\x1b\x7f\x82\xB3"), "\x1b\xE2\x8C\x82\xC3\xA9\xE2\x94\x82");
}

}  // namespace
}  // namespace ombrelix::platform
