// Whole runs on disk images in every format, through the user-mode kernel's vfat: dir equal
// to mdir, two runs around the demo installation with the findings of the same runs on a
// folder, the volume and the container clean after each; a virtual machine holding the image
// and a front end killed mid-run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "disk_image/fat_image.h"
#include "platform/disk_image/host_programs.h"
#include "platform/disk_image/image_front_end.h"
#include "platform/disk_image/image_holder.h"
#include "support/case_names.h"
#include "support/crlf_files.h"
#include "support/mdir_listing.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;
namespace images = tools::disk_image;

const std::string kBuild = OMBRELIX_BINARY_DIR;
const std::string kEnvironment = "env -u OMBRELIX_DRIVE_C TZ=UTC LC_ALL=C.UTF-8 ";

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

ProgramRun run_shell(const TempFolder& temp, const std::string& command) {
  const int status = std::system((command + " </dev/null >" + images::quoted(temp / "run.out") +
                                  " 2>" + images::quoted(temp / "run.err"))
                                     .c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::read_bytes(temp / "run.out"),
          testing::read_bytes(temp / "run.err")};
}

ProgramRun batch_run(const TempFolder& temp, const fs::path& drive_c) {
  return run_shell(temp,
                   kEnvironment + "'" + kBuild + "/ombrelix' --batch " + images::quoted(drive_c));
}

ProgramRun dir_of(const TempFolder& temp, const fs::path& image, const std::string& folder) {
  return run_shell(temp, kEnvironment + "OMBRELIX_DRIVE_C=" + images::quoted(image) + " '" +
                             kBuild + "/ombrelix-command' /C 'dir " + folder + "'");
}

// The demo installation written into the image by the kernel's vfat: ombrelix-demo-install
// run inside, with the mount point as its folder.
ProgramRun install_demo_application(const TempFolder& temp, const fs::path& image) {
  const fs::path said = temp / "install.err";
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int errors = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ImageRun run;
    run.image = image;
    run.program = kBuild + "/ombrelix-demo-install";
    run.arguments = {kDriveArgument};
    run.guest_init = kBuild + "/ombrelix-guest";
    try {
      end_as(run_on_image(run));
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "%s\n", failure.what());
    }
    std::_Exit(2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", testing::read_bytes(said)};
}

// The findings, in order of their text: a folder on the host lists its files in another
// order than FAT keeps them. Left out are the reports' times and the free space, which
// differs between a FAT volume and a folder on the host.
std::multiset<std::string> findings_of(const std::string& out) {
  std::multiset<std::string> kept;
  for (std::string line : testing::lines_of(out)) {
    if (line.starts_with("************"))
      line.erase(std::min(line.find(" - "), line.size()));
    if (line.find("bytes free") == std::string::npos)
      kept.insert(line);
  }
  return kept;
}

// What the image's volume keeps in its attributes, kept where the folder's files keep it.
void mark_hidden_and_system(const fs::path& file) {
  ASSERT_EQ(::setxattr(file.c_str(), "user.DOSATTRIB", "0x6", 3, 0), 0) << file;
}

bool has_kernel() {
  return !program_in_path(kKernelProgram).empty() && !kernel_modules_folder().empty();
}

bool has_daemon() {
  return !program_in_path(kDaemonProgram).empty();
}

struct ImageCase {
  std::string name;
  int fat_bits;
  std::string qemu_format;  // as qemu-img names it
  std::string extension;
};

class DiskImageFixture : public ::testing::Test {
 protected:
  // Called from SetUp, where a skip also skips the test's body.
  void skip_unless_possible(const std::string& qemu_format) {
    if (testing::kUnderSanitizers)
      GTEST_SKIP() << testing::kNoUserModeKernelUnderSanitizers;
    if (!images::can_make_fat_images() || !images::can_convert_images())
      GTEST_SKIP() << "mkfs.vfat, mtools or qemu-img is missing (Debian packages dosfstools, "
                      "mtools, qemu-utils)";
    if (!has_kernel())
      GTEST_SKIP() << "the user-mode kernel cannot start here: linux.uml or its modules are "
                      "missing (Debian package user-mode-linux)";
    if (qemu_format != "raw" && !has_daemon())
      GTEST_SKIP() << "qemu-storage-daemon is missing (Debian package qemu-system-common)";
  }

  // The demo drive with what DOS and vfat must agree on: lower-case, accented and ~n names,
  // hidden system files, and a directory slot freed and reused.
  void make_drive() {
    tools::demo_drive::make_demo_drive(drive_, tools::demo_drive::windows98());
    std::ofstream(drive_ / "WINDOWS" / "readme.txt") << "lower case\r\n";
    std::ofstream(drive_ / "WINDOWS" / "Caf\xc3\xa9 cr\xc3\xa8me.txt") << "accents\r\n";
    std::ofstream(drive_ / "WINDOWS" / "Long File Number2.txt") << "second of a kind\r\n";
    std::ofstream(drive_ / "WINDOWS" / "Setup Log Old.txt") << "to be deleted\r\n";
  }

  void make_image(int fat_bits, const std::string& qemu_format, const std::string& extension) {
    make_drive();
    layout_.fat_bits = fat_bits;
    layout_.kilobytes = fat_bits == 16 ? 32768 : 65536;
    images::make_fat_image(drive_, raw_, layout_);
    const fs::path volume = temp_ / "volume";
    images::extract_volume(raw_, volume, layout_);
    // The deleted entry's slots are taken by the next file written to the folder.
    const std::string tools = "LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1 ";
    ASSERT_EQ(images::shell(tools + "mdel -i " + images::quoted(volume) +
                            " '::/WINDOWS/Setup Log Old.txt'")
                  .status,
              0);
    std::ofstream(temp_ / "Reused.txt") << "in a reused slot\r\n";
    ASSERT_EQ(images::shell(tools + "mcopy -i " + images::quoted(volume) + " " +
                            images::quoted(temp_ / "Reused.txt") + " ::/WINDOWS/")
                  .status,
              0);
    fs::copy_file(temp_ / "Reused.txt", drive_ / "WINDOWS" / "Reused.txt");
    fs::remove(drive_ / "WINDOWS" / "Setup Log Old.txt");
    put_volume_back(volume);
    image_ = temp_ / ("win98." + extension);
    images::convert_image(raw_, image_, qemu_format);
    qemu_format_ = qemu_format;
  }

  void put_volume_back(const fs::path& volume) {
    if (!layout_.partition_table) {
      fs::copy_file(volume, raw_, fs::copy_options::overwrite_existing);
      return;
    }
    ASSERT_EQ(images::shell("dd if=" + images::quoted(volume) + " of=" + images::quoted(raw_) +
                            " bs=512 seek=63 conv=notrunc status=none")
                  .status,
              0);
  }

  // The image's volume as a raw file, read through QEMU for the other formats.
  fs::path volume_now() {
    fs::path raw = image_;
    if (qemu_format_ != "raw") {
      raw = temp_ / "now.img";
      fs::remove(raw);
      EXPECT_EQ(images::shell("qemu-img convert -O raw " + images::quoted(image_) + " " +
                              images::quoted(raw))
                    .status,
                0);
    }
    const fs::path volume = temp_ / "now.volume";
    images::extract_volume(raw, volume, layout_);
    return volume;
  }

  void expect_clean(const std::string& after) {
    SCOPED_TRACE(after);
    const images::ShellResult fsck =
        images::shell("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + images::quoted(volume_now()));
    EXPECT_EQ(fsck.status, 0) << fsck.output;
    // VHD has no check in QEMU.
    if (qemu_format_ == "qcow2" || qemu_format_ == "vdi" || qemu_format_ == "vmdk") {
      const images::ShellResult check = images::shell("qemu-img check " + images::quoted(image_));
      EXPECT_EQ(check.status, 0) << check.output;
    }
  }

  TempFolder temp_;
  fs::path drive_ = temp_ / "drive";
  fs::path raw_ = temp_ / "raw.img";
  fs::path image_;
  std::string qemu_format_;
  images::FatImageLayout layout_;
};

class DiskImageRunTest : public DiskImageFixture, public ::testing::WithParamInterface<ImageCase> {
 protected:
  void SetUp() override { skip_unless_possible(GetParam().qemu_format); }
};

TEST_P(DiskImageRunTest, RunsAsOnAFolderAndLeavesTheImageClean) {
  const ImageCase& c = GetParam();
  make_image(c.fat_bits, c.qemu_format, c.extension);
  ASSERT_FALSE(HasFatalFailure());

  const fs::path volume = volume_now();
  const struct {
    const char* dos_folder;
    const char* mtools_folder;
  } folders[] = {
      {"c:\\", "::/"}, {"c:\\windows", "::/WINDOWS"}, {"c:\\windows\\system", "::/WINDOWS/SYSTEM"}};
  for (const auto& folder : folders) {
    const testing::MdirListing expected =
        testing::parse_mdir(testing::mtools("mdir", volume, folder.mtools_folder));
    const ProgramRun dir = dir_of(temp_, image_, folder.dos_folder);
    EXPECT_EQ(dir.status, 0) << dir.err;
    testing::expect_same_listing(dir.out, expected, folder.dos_folder);
  }

  // The same two runs on a copy of the drive in a folder give the findings to expect.
  const fs::path folder = temp_ / "folder";
  fs::copy(drive_, folder, fs::copy_options::recursive);
  for (const char* hidden : {"WINDOWS/SYSTEM.DAT", "WINDOWS/USER.DAT", "COMMAND.COM"})
    mark_hidden_and_system(folder / hidden);
  ASSERT_EQ(batch_run(temp_, folder).status, 0);
  ASSERT_EQ(
      images::shell("'" + kBuild + "/ombrelix-demo-install' " + images::quoted(folder)).status, 0);
  const ProgramRun on_folder = batch_run(temp_, folder);
  ASSERT_EQ(on_folder.status, 1) << on_folder.err;

  const ProgramRun first = batch_run(temp_, image_);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err.substr(0, first.err.find('\n')), "C: is partition 1 of " + image_.string() +
                                                           ", FAT" + std::to_string(c.fat_bits) +
                                                           ", label WIN98SE");
  expect_clean("the first run");
  const ProgramRun installed = install_demo_application(temp_, image_);
  ASSERT_EQ(installed.status, 0) << installed.err;
  expect_clean("the installation");
  const ProgramRun second = batch_run(temp_, image_);
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_EQ(findings_of(second.out), findings_of(on_folder.out));
  expect_clean("the second run");
}

INSTANTIATE_TEST_SUITE_P(Formats, DiskImageRunTest,
                         ::testing::Values(ImageCase{"Fat16Raw", 16, "raw", "img"},
                                           ImageCase{"Fat16Qcow2", 16, "qcow2", "qcow2"},
                                           ImageCase{"Fat16Vdi", 16, "vdi", "vdi"},
                                           ImageCase{"Fat16Vmdk", 16, "vmdk", "vmdk"},
                                           ImageCase{"Fat16Vhd", 16, "vpc", "vhd"},
                                           ImageCase{"Fat32Raw", 32, "raw", "img"},
                                           ImageCase{"Fat32Qcow2", 32, "qcow2", "qcow2"},
                                           ImageCase{"Fat32Vdi", 32, "vdi", "vdi"},
                                           ImageCase{"Fat32Vmdk", 32, "vmdk", "vmdk"},
                                           ImageCase{"Fat32Vhd", 32, "vpc", "vhd"}),
                         testing::NameOfCase());

// Starts a program with its standard error in `errors`; its pid.
pid_t start_program(const std::vector<std::string>& command, const fs::path& errors,
                    const std::vector<std::string>& environment = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    const int said = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(said, STDERR_FILENO);
    ::unsetenv("OMBRELIX_DRIVE_C");
    for (const std::string& entry : environment)
      ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& word : command)
      argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  return child;
}

template <typename Condition>
bool comes_true_within(std::chrono::milliseconds time, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The files of a folder as mdir shows them: name and size.
std::multiset<std::string> files_of(const fs::path& volume, const char* folder) {
  std::multiset<std::string> files;
  for (const testing::MdirEntry& entry :
       testing::parse_mdir(testing::mtools("mdir", volume, folder)).entries) {
    if (entry.size_or_folder != "<DIR>")
      files.insert(entry.shown_name + " " + entry.size_or_folder);
  }
  return files;
}

struct HeldCase {
  std::string name;
  std::string qemu_format;
  std::string extension;
};

class DiskImageHeldTest : public DiskImageFixture, public ::testing::WithParamInterface<HeldCase> {
 protected:
  void SetUp() override {
    skip_unless_possible(GetParam().qemu_format);
    if (IsSkipped())
      return;
    make_image(32, GetParam().qemu_format, GetParam().extension);
  }
};

// A paused virtual machine with the disk attached, as QEMU holds it: locked.
TEST_P(DiskImageHeldTest, AnImageAVirtualMachineHoldsIsRefusedUntouched) {
  if (!testing::has_tool("qemu-system-x86_64"))
    GTEST_SKIP() << "qemu-system-x86_64 is missing (Debian package qemu-system-x86)";
  const std::string before = testing::read_bytes(image_);
  const pid_t vm = start_program(
      {"qemu-system-x86_64", "-S", "-display", "none", "-nodefaults", "-machine", "accel=tcg",
       "-drive", "file=" + image_.string() + ",format=" + GetParam().qemu_format + ",if=ide"},
      temp_ / "vm.err");
  const bool held =
      comes_true_within(std::chrono::seconds(20), [&] { return image_holder(image_).has_value(); });
  const ProgramRun run = batch_run(temp_, image_);
  ::kill(vm, SIGKILL);
  ::waitpid(vm, nullptr, 0);
  ASSERT_TRUE(held) << testing::read_bytes(temp_ / "vm.err");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("ombrelix: " + image_.string() + " is in use (")) << run.err;
  EXPECT_TRUE(run.err.ends_with("): shut the virtual machine down first\n")) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(testing::read_bytes(image_) == before) << "the image changed";
}

// Two monitors on one image: the second is refused while the first starts, before any
// kernel has the image open, and while it runs.
TEST_P(DiskImageHeldTest, ASecondMonitorOnTheImageIsRefused) {
  const fs::path said = temp_ / "first.err";
  const pid_t first = start_program({kBuild + "/ombrelix", "--batch", image_.string()}, said);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const ProgramRun early = batch_run(temp_, image_);
  ASSERT_TRUE(comes_true_within(std::chrono::seconds(20),
                                [&] { return testing::read_bytes(said).starts_with("C: is "); }));
  const ProgramRun later = batch_run(temp_, image_);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << testing::read_bytes(said);
  // Early the first monitor's own claim refuses; later also the kernel's or QEMU's lock.
  EXPECT_EQ(early.status, 2);
  EXPECT_EQ(early.err, "ombrelix: " + image_.string() +
                           " is in use (another program holds a lock on it): shut the virtual "
                           "machine down first\n");
  EXPECT_EQ(later.status, 2);
  EXPECT_TRUE(later.err.starts_with("ombrelix: " + image_.string() + " is in use (")) << later.err;
  EXPECT_TRUE(later.err.ends_with("): shut the virtual machine down first\n")) << later.err;
  expect_clean("two monitors");
}

// Killed whatever way, the front end leaves nothing holding the image: the next run starts
// at once and goes on, and every file the volume had is still there.
TEST_P(DiskImageHeldTest, AFrontEndKilledMidRunLeavesTheImageFreeAndWhole) {
  ASSERT_EQ(batch_run(temp_, image_).status, 0);
  const std::multiset<std::string> windows = files_of(volume_now(), "::/WINDOWS");
  const std::multiset<std::string> system = files_of(volume_now(), "::/WINDOWS/SYSTEM");
  const fs::path said = temp_ / "killed.err";
  const pid_t front_end =
      start_program({kBuild + "/ombrelix", "--batch", image_.string()}, said, {"TZ=UTC"});
  ASSERT_TRUE(comes_true_within(std::chrono::seconds(20),
                                [&] { return testing::read_bytes(said).starts_with("C: is "); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(front_end, SIGKILL);
  ::waitpid(front_end, nullptr, 0);
  EXPECT_TRUE(comes_true_within(std::chrono::seconds(5), [&] {
    return !image_holder(image_).has_value();
  })) << image_holder(image_).value_or("");
  expect_clean("the kill");

  const ProgramRun next = batch_run(temp_, image_);
  EXPECT_TRUE(next.status == 0 || next.status == 1) << next.status << next.err;
  const fs::path volume = volume_now();
  for (const std::string& file : windows)
    EXPECT_EQ(files_of(volume, "::/WINDOWS").count(file), 1u) << file;
  for (const std::string& file : system)
    EXPECT_EQ(files_of(volume, "::/WINDOWS/SYSTEM").count(file), 1u) << file;
  if (GetParam().qemu_format == "qcow2") {
    const images::ShellResult check = images::shell("qemu-img check " + images::quoted(image_));
    EXPECT_EQ(check.status, 0) << check.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DiskImageHeldTest,
                         ::testing::Values(HeldCase{"Raw", "raw", "img"},
                                           HeldCase{"Qcow2", "qcow2", "qcow2"}),
                         testing::NameOfCase());

}  // namespace
}  // namespace ombrelix::platform::disk_image
