/*
 * Feeds Wine registry text to the reader and checks what its visitor receives, or which HiveError
 * message comes out. Most of the text goes through read, which puts a valid header in front and
 * returns a Recorder holding the events in order and the complete values. The refusal tests call
 * the reader directly, because there the header itself may be wrong. The last test uses real files
 * in a temporary folder and read_wine_registry_file. Both entry points also take a name to show,
 * and the expected messages are built around that name.
 */
#include "platform/registry/wine_registry_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/registry_export.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::registry {
namespace {

constexpr std::string_view kHeader =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n";

// Everything the reader hands on, one line per event.
class Recorder : public WineRegistryVisitor {
 public:
  // The views become strings of the recorder's own here, so the record stays usable after the
  // reader has returned.
  void root(std::u16string_view path) override { events.push_back("root " + utf8(path)); }
  void key(std::u16string_view path) override { events.push_back("key " + utf8(path)); }
  void value(const WineValue& value) override {
    // The event line holds just the name; type and data are checked from this copy.
    values.push_back(value);
    events.push_back("value " + utf8(value.name));
  }

  // The result is plain ASCII whatever comes in: U+00E9 becomes <00E9>, and a surrogate pair
  // becomes two such groups. Units below 0x80, control characters included, pass unchanged.
  static std::string utf8(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
      if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
      } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "<%04X>", static_cast<unsigned>(unit));
        out += hex;
      }
    }
    return out;
  }

  std::vector<std::string> events;
  std::vector<WineValue> values;
};

// A HiveError is not caught here, so text that is wrongly refused fails the calling test.
Recorder read(std::string_view body) {
  Recorder recorder;
  read_wine_registry(std::string(kHeader) + std::string(body), "system.reg", recorder);
  return recorder;
}

TEST(WineRegistryFileTest, HandsOnRootKeysAndValuesInFileOrder) {
  const Recorder read_back = read(
      "\n[Software\\\\Classes\\\\*] 1798080939\n#time=1d8c1a2b3c4d5e6\n@=\"any\"\n"
      "\"Content Type\"=\"text/plain\"\r\n\n"
      "[Software\\\\Wine] 1798080939\n#class=\"x\"\n#link\n\"Version\"=\"win98\"\n");
  // The lines starting with # and the numbers after ] cause no event, and a line ended by \r\n is
  // read like the others. The value written as @ has an empty name, which leaves "value " with
  // nothing after the space.
  EXPECT_EQ(read_back.events, (std::vector<std::string>{
                                  "root REGISTRY\\Machine",
                                  "key Software\\Classes\\*",
                                  "value ",
                                  "value Content Type",
                                  "key Software\\Wine",
                                  "value Version",
                              }));
}

TEST(WineRegistryFileTest, DecodesEveryDataForm) {
  struct Case {
    const char* line;
    std::uint32_t type;
    // Tells whether the data is in text or in bytes. Both are compared, so the unused one has to
    // be empty.
    bool is_text;
    std::u16string text;
    std::string bytes;
  };
  for (const Case& expected : {
           // A dword becomes four bytes, lowest first: 0000000a gives 0a 00 00 00. Hex bytes may
           // have one digit and either case, and a backslash at the line's end carries the list on
           // to the next line. Expected data with zeros in it is given a length, since a bare
           // literal would end at the first zero.
           Case{"\"n\"=\"text\"", 1, true, u"text", ""},
           Case{"\"n\"=\"\"", 1, true, u"", ""},
           Case{"\"n\"=str(2):\"%SystemRoot%\\\\x\"", 2, true, u"%SystemRoot%\\x", ""},
           Case{"\"n\"=str(7):\"a\\0b\\0\"", 7, true, std::u16string(u"a\0b\0", 4), ""},
           Case{"\"n\"=dword:0000000a", 4, false, u"", std::string("\x0a\0\0\0", 4)},
           Case{"\"n\"=dword:ffffffff", 4, false, u"", "\xff\xff\xff\xff"},
           Case{"\"n\"=hex:", 3, false, u"", ""},
           Case{"\"n\"=hex:01,a,FF", 3, false, u"", "\x01\x0a\xff"},
           Case{"\"n\"=hex(ffff0007):00", 0xffff0007, false, u"", std::string(1, '\0')},
           Case{"\"n\"=hex(6):5c,00", 6, false, u"", std::string("\x5c\0", 2)},
           Case{"\"n\"=hex:01,02,\\\n  03,04,\\\n  05", 3, false, u"", "\x01\x02\x03\x04\x05"},
       }) {
    const Recorder read_back = read(std::string("[k] 1\n") + expected.line + "\n");
    // The check must stop the test, because front() on an empty vector is undefined.
    ASSERT_EQ(read_back.values.size(), 1u) << expected.line;
    const WineValue& value = read_back.values.front();
    EXPECT_EQ(value.name, u"n") << expected.line;
    EXPECT_EQ(value.type, expected.type) << expected.line;
    EXPECT_EQ(value.is_text, expected.is_text) << expected.line;
    EXPECT_EQ(value.text, expected.text) << expected.line;
    EXPECT_EQ(value.bytes, expected.bytes) << expected.line;
  }
}

TEST(WineRegistryFileTest, DecodesWineEscapesAndUtf8) {
  struct Case {
    // The text between the quotes exactly as the file holds it, hence the raw strings.
    const char* written;
    std::u16string text;
  };
  for (const Case& expected : {
           // In \1010 the first three digits are octal 101, which is 65 or A, and the last 0 is an
           // ordinary character. Likewise \x00e9e stops after four digits and leaves the e. An
           // escape with no meaning loses only its backslash. The broken UTF-8 literals are split
           // because C++ would otherwise read the following b or c as another hex digit.
           Case{R"(a\\b\"c)", u"a\\b\"c"},
           Case{R"(\n\r\t\a\b\v\f\e)", u"\n\r\t\a\b\v\f\x1b"},
           Case{R"(\0)", std::u16string(1, u'\0')},
           // Octal takes up to three digits; Wine pads it when a digit follows.
           Case{R"(\0001)", std::u16string(u"\0"
                                           u"1",
                                           2)},
           Case{R"(\101\1010)", u"AA0"},
           // \x takes up to four hex digits: UTF-16 code units, surrogates one by one.
           Case{R"(\xe9t\x20ac)", u"\u00e9t\u20ac"},
           Case{R"(\xd83c\xdf0e)", u"\U0001F30E"},
           Case{R"(\x00e9e)", u"\u00e9e"},
           Case{R"(\xz)", u"xz"},
           Case{R"(\[\]\q)", u"[]q"},
           Case{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\x8e", u"caf\u00e9 \u20ac \U0001F30E"},
           // Each byte of broken UTF-8 counts as one unknown character.
           Case{"a\xff"
                "b\xc3"
                "c\xe0\x80\x80",
                u"a\ufffdb\ufffdc\ufffd\ufffd\ufffd"},
       }) {
    const Recorder read_back = read(std::string("[k] 1\n\"n\"=\"") + expected.written + "\"\n");
    ASSERT_EQ(read_back.values.size(), 1u) << expected.written;
    EXPECT_EQ(read_back.values.front().text, expected.text) << expected.written;
  }
  // Names use the same escapes: \] does not close the key, and \" does not end the value's name.
  const Recorder names = read("[a\\\\b\\]c] 1\n\"q\\\"n\"=\"\"\n");
  // Index 0 is the root from the header.
  EXPECT_EQ(names.events[1], "key a\\b]c");
  EXPECT_EQ(names.values.front().name, u"q\"n");
}

TEST(WineRegistryFileTest, ADamagedFileIsRefusedByNameAndLine) {
  struct Case {
    std::string file;
    const char* message;
  };
  const std::string header(kHeader);
  for (const Case& expected : {
           Case{"", "system.reg is not a Wine registry file"},
           Case{"REGEDIT4\n\n[HKEY_LOCAL_MACHINE]\n", "system.reg is not a Wine registry file"},
           Case{"WINE REGISTRY Version 2\n[k] 1\n", "system.reg is damaged: line 2: a key before"},
           Case{"WINE REGISTRY Version 2\n\n", "system.reg is damaged: it names no root"},
           Case{header + "\"n\"=\"v\"\n", "system.reg is damaged: line 5: a value before"},
           Case{header + "[k 1\n", "system.reg is damaged: line 5: text without its closing ]"},
           Case{header + "[] 1\n", "system.reg is damaged: line 5: a key without a name"},
           Case{header + "[k] 1\n\"n=\"v\"\n", "line 6: no = after"},
           Case{header + "[k] 1\n\"n\"=\"v\n", "line 6: text without its closing \""},
           Case{header + "[k] 1\n\"n\"=\"v\" x\n", "line 6: unexpected text after the value"},
           Case{header + "[k] 1\n\"n\"=dword:123456789\n", "line 6: a dword of more than 8"},
           Case{header + "[k] 1\n\"n\"=dword:\n", "line 6: a dword without digits"},
           Case{header + "[k] 1\n\"n\"=hex:0g\n", "line 6: a hex list with bytes not separated"},
           Case{header + "[k] 1\n\"n\"=hex:01,\\\n  zz\n", "line 7: a hex list with a byte"},
           Case{header + "[k] 1\n\"n\"=hex:01,\\\n", "line 6: the file ends inside a hex list"},
           Case{header + "[k] 1\n\"n\"=hex():01\n", "line 6: a type without a number"},
           Case{header + "[k] 1\n\"n\"=qword:01\n", "line 6: data of no known form"},
           Case{header + "[k] 1\nstray text\n", "line 6: neither a key, a value nor a comment"},
           Case{header + "[k] 1\n\"n\"=\"v\\", "line 6: a \\ at the end of the line"},
       }) {
    Recorder recorder;
    try {
      read_wine_registry(expected.file, "system.reg", recorder);
      // Reached only when nothing was thrown; the remaining cases still run.
      ADD_FAILURE() << "taken: " << expected.file;
    } catch (const HiveError& error) {
      EXPECT_NE(std::string(error.what()).find(expected.message), std::string::npos)
          << error.what();
    }
  }
}

TEST(WineRegistryFileTest, AFileThatCannotBeReadWholeIsRefusedByItsShownName) {
  TempFolder temp;
  temp.write("creg.reg", std::string("CREG\0\0\1\0", 8) + std::string(64, '\0'));
  temp.write("short.reg", "WINE");
  // A sparse file past the largest registry Wine could hold: refused before it is read.
  temp.write("huge.reg", std::string(kHeader));
  // The file grows to 1,073,741,825 bytes, one more than 1 GiB. It begins with a valid header, so
  // its size is the only reason to refuse it at the start.
  std::filesystem::resize_file(temp / "huge.reg", (std::uintmax_t{1} << 30) + 1);
  struct Case {
    std::filesystem::path path;
    const char* message;
  };
  for (const Case& expected : {
           // No path here ends in user.reg, so comparing the whole message shows that the given
           // name is used and not the path.
           Case{temp / "missing.reg", "user.reg cannot be read"},
           Case{temp.path(), "user.reg cannot be read"},
           Case{temp / "creg.reg", "user.reg is not a Wine registry file"},
           Case{temp / "short.reg", "user.reg is not a Wine registry file"},
           Case{temp / "huge.reg", "user.reg is too large to be read"},
       }) {
    Recorder recorder;
    try {
      read_wine_registry_file(expected.path, "user.reg", recorder);
      ADD_FAILURE() << expected.path;
    } catch (const HiveError& error) {
      EXPECT_STREQ(error.what(), expected.message) << expected.path;
    }
    // Even the huge file, whose header names a root, must hand on nothing before it is refused.
    EXPECT_TRUE(recorder.events.empty());
  }
}

}  // namespace
}  // namespace ombrelix::platform::registry
