/*
 * Runs the built ombrelix-make-hive through the shell, as a user would, and judges it by its exit
 * status and by what libcreg reads from the file it wrote.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "creg/libcreg_export.h"
#include "support/temp_folder.h"

namespace ombrelix::tools::creg {
namespace {

const std::string kProgram = std::string(OMBRELIX_BINARY_DIR) + "/ombrelix-make-hive";

// The arguments reach the shell as they stand, so a space separates two of them. Error messages
// are dropped, and -1 stands for a program that did not exit normally.
int run(const std::string& arguments) {
  const int status = std::system((kProgram + " " + arguments + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MakeHiveProgramTest, TurnsADescriptionIntoAHive) {
  platform::TempFolder folder;
  const auto description =
      folder.write("system.txt",
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
                   "\"VersionNumber\"=\"4.10.1998\"\r\n"
                   "\"SetupFlags\"=dword:00000104\r\n");
  const auto hive = folder.path() / "SYSTEM.DAT";
  // The path makes four keys below the root, too many for one block at two keys each, yet the
  // export must still read as one tree.
  ASSERT_EQ(run("--keys-per-block 2 " + description.string() + " " + hive.string()), 0);
  EXPECT_EQ(libcreg_export_lines(hive, "HKEY_LOCAL_MACHINE"),
            "\r\n[HKEY_LOCAL_MACHINE]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows]\r\n"
            "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
            "\"VersionNumber\"=\"4.10.1998\"\r\n"
            "\"SetupFlags\"=dword:00000104\r\n");
}

TEST(MakeHiveProgramTest, FailsOnBadInputAndBadArguments) {
  platform::TempFolder folder;
  const auto bad = folder.write("bad.txt", "[A]\nnot a value\n");
  const std::string out = (folder.path() / "OUT.DAT").string();
  // Status 1 means the input could not be read or parsed; 2 means the command line was wrong, by
  // an unknown option or a missing output path.
  EXPECT_EQ(run(bad.string() + " " + out), 1);
  EXPECT_EQ(run((folder.path() / "missing.txt").string() + " " + out), 1);
  EXPECT_EQ(run("--bogus " + bad.string() + " " + out), 2);
  EXPECT_EQ(run(bad.string()), 2);
}

}  // namespace
}  // namespace ombrelix::tools::creg
