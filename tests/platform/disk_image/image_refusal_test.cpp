// The monitor refuses a disk image it cannot use safely: one line naming the image and what
// to do, status 2, before any kernel starts, and the image byte for byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "disk_image/fat_image.h"
#include "support/as_nobody.h"
#include "support/case_names.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;
namespace images = tools::disk_image;

// A status of -1 means there was no normal exit, so it can never pass for the expected 2.
struct Refusal {
  int status = -1;
  std::string out;
  std::string err;
};

// The monitor in batch mode on `image`, run from its folder with `environment` before it.
Refusal run_monitor(const TempFolder& temp, const std::string& environment,
                    const std::string& image_name,
                    const fs::path& program = OMBRELIX_BINARY_DIR "/ombrelix") {
  // The cd lets the image be given by its bare name, which the expected messages repeat; it also
  // means `program` has to be an absolute path. A drive set in the tester's own environment is
  // removed first. `environment` goes in as raw shell text after env, so a changed PATH reaches
  // the monitor but not the search for env itself, and its values must come already quoted.
  const std::string line = "cd " + images::quoted(temp.path()) + " && env -u OMBRELIX_DRIVE_C " +
                           environment + " " + images::quoted(program) + " --batch " +
                           images::quoted(image_name) + " </dev/null >out 2>err";
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, temp.read("out"), temp.read("err")};
}

// A 1 MiB disk whose first partition entry, at byte 446, has the given type, starts at sector 63
// and is 100 sectors long. It ends at byte 163 * 512 = 83456, well inside the disk. Both numbers
// fit the low byte of their little-endian fields, so the other bytes stay zero. No file system is
// written into the partition: the entry's type is all that speaks for FAT.
std::string mbr_with_type(unsigned char type) {
  std::string disk(1024 * 1024, '\0');
  disk[446 + 4] = static_cast<char>(type);
  disk[446 + 8] = 63;
  disk[446 + 12] = 100;
  disk[510] = '\x55';
  disk[511] = '\xaa';
  return disk;
}

// A folder for PATH that has the kernel but no daemon.
std::string path_with_kernel_only(const TempFolder& temp) {
  // A folder of its own with one link, because /usr/bin on the PATH could bring in the daemon
  // along with the kernel.
  fs::create_directories(temp / "bin");
  fs::create_symlink("/usr/bin/linux.uml", temp / "bin" / "linux.uml");
  return "PATH=" + images::quoted(temp / "bin");
}

// `make` and `environment` are functions because they need the temporary folder, which exists only
// once the test runs. `line` leaves out the "ombrelix: " prefix and the final newline, which the
// test adds.
struct RefusalCase {
  std::string name;
  std::string image_name;
  std::function<std::string(const TempFolder&)> make;  // the image's bytes
  std::function<std::string(const TempFolder&)> environment;
  std::string line;
};

std::string no_environment(const TempFolder&) {
  return "";
}

class ImageRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ImageRefusalTest, SaysWhyInOneLineAndLeavesTheImageAlone) {
  const RefusalCase& c = GetParam();
  TempFolder temp;
  // Kept in memory to compare with the file after the run.
  const std::string bytes = c.make(temp);
  temp.write(c.image_name, bytes);
  const Refusal refusal = run_monitor(temp, c.environment(temp), c.image_name);
  EXPECT_EQ(refusal.status, 2);
  // The whole of standard error is compared, so one extra line, such as a kernel's boot message,
  // fails the test.
  EXPECT_EQ(refusal.err, "ombrelix: " + c.line + "\n");
  EXPECT_EQ(refusal.out, "");
  EXPECT_EQ(temp.read(c.image_name), bytes);
}

// Each image gets past the checks that come before the one it is meant to fail. The cut image
// keeps 8192 bytes, 16 sectors, so its partition at sector 63 starts beyond the end. NoKernel has
// a sound FAT entry and fails on the PATH alone; NoDaemon finds the kernel through the link and
// lacks only the program that reads qcow2.
INSTANTIATE_TEST_SUITE_P(
    Images, ImageRefusalTest,
    ::testing::Values(
        RefusalCase{"UnknownFormat", "win98.img",
                    [](const TempFolder&) { return std::string(65536, 'x'); }, no_environment,
                    "win98.img is no disk image of a known format (raw with or without a "
                    "partition table, qcow2, VDI, VMDK or VHD)"},
        RefusalCase{"NoFatPartition", "linux.img",
                    [](const TempFolder&) { return mbr_with_type(0x83); }, no_environment,
                    "linux.img has no FAT partition (Windows 95 and 98 are installed on FAT16 "
                    "or FAT32)"},
        RefusalCase{"PartitionPastTheEnd", "cut.img",
                    [](const TempFolder&) { return mbr_with_type(0x0C).substr(0, 8192); },
                    no_environment,
                    "partition 1 of cut.img goes past the end of the disk: the image is damaged "
                    "or cut short"},
        RefusalCase{"NoKernel", "win98.img", [](const TempFolder&) { return mbr_with_type(0x0C); },
                    [](const TempFolder&) { return std::string("PATH=/nonexistent"); },
                    "linux.uml or its modules are missing, which mount win98.img (install the "
                    "Debian package user-mode-linux)"},
        RefusalCase{
            "NoDaemon", "win98.qcow2",
            [](const TempFolder&) { return std::string("QFI\xfb") + std::string(4092, '\0'); },
            path_with_kernel_only,
            "qemu-storage-daemon is missing, which reads qcow2 images (install the "
            "Debian package qemu-system-common)"}),
    testing::NameOfCase());

// A container QEMU cannot read: its own words name what is wrong.
TEST(DamagedImageTest, QemusReasonFollowsTheImagesName) {
  TempFolder temp;
  // Without either program the monitor would refuse for the missing program and never get to
  // QEMU's reason.
  if (!fs::exists("/usr/bin/qemu-storage-daemon") || !fs::exists("/usr/bin/linux.uml"))
    GTEST_SKIP() << "qemu-storage-daemon or linux.uml is missing";
  // The qcow2 magic and then zeros, 4096 bytes in all: enough to be taken for qcow2, with no
  // usable header behind it.
  const std::string bytes = std::string("QFI\xfb") + std::string(4092, '\0');
  temp.write("win98.qcow2", bytes);
  const Refusal refusal = run_monitor(temp, "", "win98.qcow2");
  EXPECT_EQ(refusal.status, 2);
  // Only the start is compared, since the rest is QEMU's wording. The count of newlines below
  // still holds the message to one line.
  EXPECT_TRUE(refusal.err.starts_with("ombrelix: qemu-storage-daemon will not serve win98.qcow2: "))
      << refusal.err;
  EXPECT_EQ(std::count(refusal.err.begin(), refusal.err.end(), '\n'), 1) << refusal.err;
  EXPECT_EQ(temp.read("win98.qcow2"), bytes);
}

TEST(ImageInUseTest, AnImageAnotherProcessHasOpenIsRefused) {
  TempFolder temp;
  const std::string bytes = mbr_with_type(0x0C);
  const fs::path image = temp.write("win98.img", bytes);
  // Opened for reading and without a lock, so the open descriptor alone must give the holder away.
  // The stream has to stay in scope until the monitor has ended.
  std::ifstream held(image);  // this process: the monitor is another one
  const Refusal refusal = run_monitor(temp, "", "win98.img");
  EXPECT_EQ(refusal.status, 2);
  EXPECT_EQ(refusal.err, "ombrelix: win98.img is in use (process " + std::to_string(::getpid()) +
                             " (ombrelix_tests) has it open): shut the virtual machine down "
                             "first\n");
  EXPECT_EQ(temp.read("win98.img"), bytes);
}

TEST(ImageReadOnlyTest, AnImageTheUserMayNotWriteIsRefused) {
  TempFolder temp;
  const std::string bytes = mbr_with_type(0x0C);
  const fs::path image = temp.write("win98.img", bytes);
  // Everyone may still read the image, so the missing write permission is the only thing left to
  // refuse.
  fs::permissions(image, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The user nobody may not reach the build folder (one under a private folder): the refusal
  // comes before the kernel is needed, so a copy of the monitor beside the image does.
  const fs::path program = temp.path() / "ombrelix";
  fs::copy_file(OMBRELIX_BINARY_DIR "/ombrelix", program);
  // The superuser may write whatever the permission bits say, so the monitor has to run without
  // those rights. The permissions and the copy are set up before they are given up.
  const std::optional<bool> passed = testing::passes_without_superuser_rights(temp.path(), [&] {
    const Refusal refusal = run_monitor(temp, "", "win98.img", program);
    EXPECT_EQ(refusal.status, 2);
    EXPECT_EQ(refusal.err,
              "ombrelix: win98.img is read-only to you, and a run writes its store folder on "
              "drive C: (make it writable, or run on a copy)\n");
  });
  // An empty result means the check could not run and is skipped; a false one means it ran and
  // failed, which the next expectation reports.
  if (!passed)
    GTEST_SKIP() << "cannot run as the user nobody here";
  EXPECT_TRUE(*passed);
  EXPECT_EQ(temp.read("win98.img"), bytes);
}

}  // namespace
}  // namespace ombrelix::platform::disk_image
