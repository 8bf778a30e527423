/*
 * Puts Wine registry text into a prefix folder, exports it and checks the REGEDIT4 text that comes
 * out. The fixture holds a prefix with the three files; a test replaces the ones it cares about
 * and then calls exported(), which reads them from disk. The first tests pin down the whole output
 * with its key order and parents, the next ones the conversion of single values and names, and the
 * last the refusal of unusable files.
 */
#include "platform/registry/wine_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/wine_prefix_files.h"

namespace ombrelix::platform::registry {
namespace {

class WineExportTest : public ::testing::Test {
 protected:
  // The files are read anew on each call, so a test may rewrite one and export again, as the table
  // of value forms does.
  std::string exported() const {
    std::ostringstream out;
    export_wine_registry(WineRegistryFiles::of_prefix(prefix_.prefix()), out);
    return out.str();
  }

  testing::WinePrefixFiles prefix_;
};

// Software is the parent of several listed keys but is written once, before the first of them. The
// user's own file appears under its account id and the default user's under .Default, both below
// HKEY_USERS.
TEST_F(WineExportTest, WritesTheThreeFilesWithEveryImpliedParent) {
  prefix_.system(
      "[Software\\\\Classes\\\\.txt] 1\n#time=1\n@=\"txtfile\"\n\n"
      "[Software\\\\Classes\\\\.txt\\\\ShellNew] 1\n\"NullFile\"=\"\"\n\n"
      "[Software\\\\Wine\\\\Drivers] 1\n\"Audio\"=\"alsa\"\n\n"
      "[System\\\\Select] 1\n\"Current\"=dword:00000001\n");
  prefix_.user_default("[Control Panel\\\\Desktop] 1\n\"Wallpaper\"=\"(None)\"\n");
  prefix_.user("[Software\\\\Wine] 1\n\"Version\"=\"win98\"\n");
  EXPECT_EQ(exported(),
            "REGEDIT4\r\n"
            "\r\n[HKEY_LOCAL_MACHINE]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Classes]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\.txt]\r\n"
            "@=\"txtfile\"\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\.txt\\ShellNew]\r\n"
            "\"NullFile\"=\"\"\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Drivers]\r\n"
            "\"Audio\"=\"alsa\"\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\System]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\System\\Select]\r\n"
            "\"Current\"=dword:00000001\r\n"
            "\r\n[HKEY_USERS]\r\n"
            "\r\n[HKEY_USERS\\.Default]\r\n"
            "\r\n[HKEY_USERS\\.Default\\Control Panel]\r\n"
            "\r\n[HKEY_USERS\\.Default\\Control Panel\\Desktop]\r\n"
            "\"Wallpaper\"=\"(None)\"\r\n"
            "\r\n[HKEY_USERS\\S-1-5-21-0-0-0-1000]\r\n"
            "\r\n[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software]\r\n"
            "\r\n[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Software\\Wine]\r\n"
            "\"Version\"=\"win98\"\r\n"
            "\r\n");
}

// [b\x] brings in its parent b. [B\y] finds that parent despite the capital, so no second line for
// it appears, yet its own line keeps the spelling B. The key [a] stands twice in the file and is
// written twice, each time with its own value: repeated keys are not merged.
TEST_F(WineExportTest, KeysComeInFileOrderAndParentsAreMatchedWithoutRegardToCase) {
  prefix_.system(
      "[b\\\\x] 1\n[B\\\\y] 1\n[a] 1\n\"n\"=\"1\"\n[a\\\\c\\\\d] 1\n[a] 1\n\"n\"=\"2\"\n");
  EXPECT_EQ(exported(),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\b]\r\n\r\n[HKEY_LOCAL_MACHINE\\b\\x]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\B\\y]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\a]\r\n\"n\"=\"1\"\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\a\\c]\r\n\r\n[HKEY_LOCAL_MACHINE\\a\\c\\d]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\a]\r\n\"n\"=\"2\"\r\n"
            "\r\n[HKEY_USERS]\r\n\r\n[HKEY_USERS\\.Default]\r\n"
            "\r\n[HKEY_USERS\\S-1-5-21-0-0-0-1000]\r\n\r\n");
}

TEST_F(WineExportTest, ValuesTakeTheirWindows9xForms) {
  struct Case {
    const char* wine;
    const char* regedit4;
  };
  // In the str(7) case the text a, NUL, b, c, NUL gets one more NUL at the end, giving six bytes.
  // The hex(7) case reads 72,00 as r and ac,20 as the euro sign, which is 80 in the code page.
  // Type 6 is no string type, so its bytes stay as they are, and ffff0007 is not taken for type 7.
  // A surrogate pair is one character and gives one "?".
  for (const Case& expected : {
           Case{"\"s\"=\"C:\\\\windows\\\\\\\"x\\\"\"", "\"s\"=\"C:\\\\windows\\\\\\\"x\\\"\""},
           Case{"@=\"\"", "@=\"\""},
           Case{"\"d\"=dword:0000abcd", "\"d\"=dword:0000abcd"},
           Case{"\"b\"=hex:01,ff", "\"b\"=hex:01,ff"},
           Case{"\"e\"=str(2):\"%a%\"", "\"e\"=hex(2):25,61,25,00"},
           Case{"\"m\"=str(7):\"a\\0bc\\0\"", "\"m\"=hex(7):61,00,62,63,00,00"},
           Case{"\"p\"=hex(ffff0007):00,01", "\"p\"=hex(ffff0007):00,01"},
           Case{"\"l\"=hex(6):5c,00,52,00", "\"l\"=hex(6):5c,00,52,00"},
           // String types Wine could only write in hex (no final NUL) are its UTF-16 bytes:
           // they come out in the ANSI code page too, an odd last byte as it stands.
           Case{"\"h\"=hex(7):72,00,ac,20,00,00,6f,00", "\"h\"=hex(7):72,80,00,6f"},
           Case{"\"o\"=hex(1):41,00,42", "\"o\"=\"AB\""},
           // Texts are converted to the ANSI code page; what it lacks becomes "?".
           Case{"\"\\x20ac \\xd83c\\xdf0e\"=\"caf\\xe9 \\x4e2d\"", "\"\x80 ?\"=\"caf\xe9 ?\""},
           // A string ends at its first NUL; one holding a control byte goes out in hex(1).
           Case{"\"z\"=\"a\\0b\"", "\"z\"=\"a\""},
           Case{"\"c\"=\"a\\nb\"", "\"c\"=hex(1):61,0a,62,00"},
       }) {
    prefix_.system(std::string("[k] 1\n") + expected.wine + "\n");
    const std::string text = exported();
    // The key line is part of the searched text, so the value must follow it directly, and the
    // closing CR LF rules out a longer line that only starts alike.
    const std::string line =
        std::string("[HKEY_LOCAL_MACHINE\\k]\r\n") + expected.regedit4 + "\r\n";
    EXPECT_NE(text.find(line), std::string::npos) << expected.wine << "\n" << text;
  }
}

TEST_F(WineExportTest, KeyNamesAreConvertedAndTheRootsComeFromTheHeaders) {
  // In the file this is Caf\xe9, then a doubled backslash as separator, then a surrogate pair: two
  // key levels, the second shown as a single "?".
  prefix_.system("[Caf\\xe9\\\\\\xd83c\\xdf0e] 1\n");
  prefix_.user("[Control Panel] 1\n");
  const std::string text = exported();
  EXPECT_NE(text.find("\r\n[HKEY_LOCAL_MACHINE\\Caf\xe9\\?]\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n[HKEY_USERS\\S-1-5-21-0-0-0-1000\\Control Panel]\r\n"),
            std::string::npos)
      << text;
}

TEST_F(WineExportTest, AFileThatIsMissingDamagedOrMisplacedIsRefusedByName) {
  struct Case {
    const char* file;
    std::string contents;
    const char* message;
  };
  const std::string header = "WINE REGISTRY Version 2\n;; All keys relative to ";
  for (const Case& expected : {
           Case{"user.reg", "", "user.reg is not a Wine registry file"},
           Case{"userdef.reg", header + "REGISTRY\\\\User\n\n[k] 1\n\"v\"=hex:zz\n",
                "userdef.reg is damaged: line 5:"},
           Case{"system.reg", header + "REGISTRY\\\\User\\\\.Default\n",
                "system.reg is damaged: its keys do not lie in HKEY_LOCAL_MACHINE"},
           Case{"user.reg", header + "\\\\Machine\n", "user.reg is damaged: its keys do not lie"},
       }) {
    // Each case gets a fresh prefix, so just one of the three files is wrong and the message must
    // name that one.
    testing::WinePrefixFiles prefix;
    platform::TempFolder unused;
    // The stream is a temporary and closes at the end of this statement, so the contents are on
    // disk before the export opens the file.
    std::ofstream(prefix.prefix() / expected.file, std::ios::binary) << expected.contents;
    std::ostringstream out;
    try {
      export_wine_registry(WineRegistryFiles::of_prefix(prefix.prefix()), out);
      ADD_FAILURE() << expected.file << ": " << expected.contents;
    } catch (const HiveError& error) {
      // The expected message is only a fragment, which leaves the rest of the wording free.
      EXPECT_NE(std::string(error.what()).find(expected.message), std::string::npos)
          << error.what();
    }
  }
  // The fixture's own prefix has not been touched by the loop, so the missing file is the sole
  // reason for the exception.
  std::filesystem::remove(prefix_.prefix() / "userdef.reg");
  EXPECT_THROW(exported(), HiveError);
}

}  // namespace
}  // namespace ombrelix::platform::registry
