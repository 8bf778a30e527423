#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace ombrelix::platform {
namespace {

TEST(Cp1252Test, EachCharacterBecomesItsByteOrAQuestionMark) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  for (const Case& expected : {
           Case{u"Plain ASCII \\ \"", "Plain ASCII \\ \""},
           Case{u"caf\u00e9 \u00a0\u00ff", "caf\xe9 \xa0\xff"},
           Case{u"\u20ac \u201e \u0178 \u2122", "\x80 \x84 \x9f \x99"},
           // The five bytes the code page leaves undefined stand for their control characters.
           Case{u"\u0081\u008d\u008f\u0090\u009d", "\x81\x8d\x8f\x90\x9d"},
           // No best fit: a letter the code page lacks is not turned into its bare form.
           Case{u"\u0100 \u0080 \u4e2d", "? ? ?"},
           // A surrogate pair is one character; a lone surrogate is one too.
           Case{u"\U0001F30E\U0001F30F", "??"},
           Case{std::u16string{u'a', char16_t{0xD83C}, u'b', char16_t{0xDF0E}}, "a?b?"},
           Case{std::u16string{u'\0', u'x'}, std::string("\0x", 2)},
       }) {
    EXPECT_EQ(cp1252_from_utf16(expected.text), expected.bytes) << expected.bytes;
  }
}

}  // namespace
}  // namespace ombrelix::platform
