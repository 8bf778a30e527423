// dir and two whole runs on a real FAT16 and FAT32 volume: images made by mkfs.vfat, filled
// through mtools and mounted by a Linux kernel (the host's when it has vfat and we are root,
// else the user-mode kernel of Debian's user-mode-linux). mtools reads the images without any
// kernel, so its mdir is the oracle for what DOS shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "support/crlf_files.h"
#include "support/mdir_listing.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;
using testing::expect_same_listing;
using testing::has_tool;
using testing::MdirListing;
using testing::mtools;
using testing::parse_mdir;
using testing::quoted;
using testing::shell_output;

constexpr const char* kUserModeKernel = "/usr/bin/linux.uml";
constexpr const char* kUserModeModules = "/usr/lib/uml/modules";
constexpr const char* kMountOptions = "tz=UTC,shortname=win95,utf8";

struct FatKind {
  const char* name;
  const char* mkfs_options;
  int kilobytes;
};

// What the mounted volume goes through, written by the script into `out`: the three
// listings, then a first run, the demo installation and a second run of the monitor in
// batch mode, each with its exit status and what it printed.
std::string checks_script(const fs::path& mount, const fs::path& out) {
  const std::string build = OMBRELIX_BINARY_DIR;
  const std::string drive = "OMBRELIX_DRIVE_C=" + quoted(mount);
  std::string script = "export TZ=UTC LC_ALL=C.UTF-8 TERM=xterm\n";
  const struct {
    const char* folder;
    const char* file;
  } listings[] = {
      {"c:\\", "dir_root"}, {"c:\\windows", "dir_windows"}, {"c:\\windows\\system", "dir_system"}};
  for (const auto& listing : listings) {
    script += drive + " '" + build + "/ombrelix-command' /C 'dir " + listing.folder + "' > " +
              quoted(out / listing.file) + "\n";
  }
  const std::string run = drive + " '" + build + "/ombrelix' --batch < /dev/null > ";
  const std::string status = " 2>&1; echo $? > ";
  script += run + quoted(out / "first_run.txt") + status + quoted(out / "first_run") + "\n";
  script += "'" + build + "/ombrelix-demo-install' " + quoted(mount) + " > " +
            quoted(out / "install") + " 2>&1\n";
  script += run + quoted(out / "second_run.txt") + status + quoted(out / "second_run") + "\n";
  return script;
}

class RealFatTest : public ::testing::TestWithParam<FatKind> {
 protected:
  void SetUp() override {
    for (const char* tool : {"mkfs.vfat", "mcopy", "mmd", "mattrib", "mdir", "mtype"}) {
      if (!has_tool(tool))
        GTEST_SKIP() << tool << " is missing (Debian packages dosfstools, mtools)";
    }
  }

  // The demo drive, with a lower-case name, an accented long name and hidden system hives.
  void make_image() {
    const fs::path drive = work_ / "drive";
    tools::demo_drive::make_demo_drive(drive, tools::demo_drive::windows98());
    std::ofstream(drive / "WINDOWS" / "readme.txt") << "lower case\r\n";
    std::ofstream(drive / "WINDOWS" / "Caf\xc3\xa9 cr\xc3\xa8me.txt") << "accents\r\n";
    int status = 0;
    const std::string made =
        shell_output("PATH=$PATH:/usr/sbin:/sbin mkfs.vfat -C " +
                         std::string(GetParam().mkfs_options) + " -n WIN98SE -i 2B1F10E6 " +
                         quoted(image_) + " " + std::to_string(GetParam().kilobytes),
                     &status);
    ASSERT_EQ(status, 0) << made;
    const std::string copied = shell_output(
        "cd " + quoted(drive) + " && LC_ALL=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 mcopy -s -m -i " +
            quoted(image_) + " * ::/",
        &status);
    ASSERT_EQ(status, 0) << copied;
    const std::string marked =
        mtools("mattrib", image_, "+h +s ::/WINDOWS/SYSTEM.DAT ::/WINDOWS/USER.DAT ::/COMMAND.COM",
               &status);
    ASSERT_EQ(status, 0) << marked;
  }

  // Boots a kernel that mounts the image and runs the checks; false when no kernel here can
  // mount vfat (the reason in `why`).
  bool run_checks_mounted(std::string& why) {
    const fs::path mount = work_ / "mnt";
    fs::create_directories(mount);
    fs::create_directories(out_);
    const std::string checks = checks_script(mount, out_);
    if (testing::read_bytes("/proc/filesystems").find("\tvfat\n") != std::string::npos &&
        ::geteuid() == 0) {
      const std::string mounted = shell_output(
          "mount -t vfat -o loop," + std::string(kMountOptions) + " " + quoted(image_) + " " +
          quoted(mount) + " && echo mounted > " + quoted(out_ / "mounted"));
      if (fs::exists(out_ / "mounted")) {
        std::ofstream(work_ / "checks.sh") << checks;
        log_ = shell_output("sh " + quoted(work_ / "checks.sh") + "; umount " + quoted(mount));
        return true;
      }
      why += "the host kernel would not mount it: " + mounted;
    }
    return run_checks_in_user_mode_kernel(mount, checks, why);
  }

  bool run_checks_in_user_mode_kernel(const fs::path& mount, const std::string& checks,
                                      std::string& why) {
    std::error_code error;
    fs::path modules;
    if (fs::exists(kUserModeKernel, error) && fs::is_directory(kUserModeModules, error)) {
      for (const auto& version : fs::directory_iterator(kUserModeModules, error))
        modules = version.path() / "kernel" / "fs";
    }
    if (modules.empty()) {
      why += "; no user-mode kernel (Debian package user-mode-linux)";
      return false;
    }
    if (testing::kUnderSanitizers) {
      why += std::string("; ") + testing::kNoUserModeKernelUnderSanitizers;
      return false;
    }
    // The kernel's default character set stands behind the utf8 option. The guest has no insmod of
    // its own; perl makes the finit_module call (313 on x86-64, the only architecture
    // user-mode-linux runs on).
    std::string init =
        "#!/bin/sh\nexport PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"
        "mount -t proc proc /proc\nmount -t sysfs sys /sys\n"
        "mountpoint -q /dev || mount -t devtmpfs dev /dev\n";
    for (const char* module : {"fat/fat", "nls/nls_cp437", "nls/nls_iso8859-1", "fat/vfat"}) {
      init +=
          "perl -e 'open(my $f, \"<\", $ARGV[0]) or die \"$ARGV[0]: $!\\n\"; my $p = \"\";"
          " syscall(313, fileno($f), $p, 0) == 0 or die \"$ARGV[0]: $!\\n\"' " +
          quoted(modules / (std::string(module) + ".ko")) + "\n";
    }
    init += "mount -t vfat -o " + std::string(kMountOptions) + " /dev/ubda " + quoted(mount) +
            " && echo mounted > " + quoted(out_ / "mounted") + " && {\n" + checks + "umount " +
            quoted(mount) + "\n}\nsync\necho o > /proc/sysrq-trigger\nsleep 60\n";
    const fs::path init_file = work_ / "init.sh";
    std::ofstream(init_file) << init;
    fs::permissions(init_file, fs::perms::owner_all);
    // A fresh umid and its own folder keep parallel guests apart.
    const fs::path uml_dir = work_ / "uml";
    fs::create_directories(uml_dir);
    log_ = shell_output("TMPDIR=" + quoted(work_) + " timeout 300 " + kUserModeKernel +
                        " mem=192M umid=fat uml_dir=" + quoted(uml_dir) +
                        " rootfstype=hostfs rootflags=/ rw ubda=" + quoted(image_) +
                        " init=" + quoted(init_file) + " con=null con0=null,fd:1 </dev/null");
    if (!fs::exists(out_ / "mounted")) {
      why += "; the user-mode kernel did not mount it:\n" + log_;
      return false;
    }
    return true;
  }

  platform::TempFolder temp_;
  fs::path work_ = temp_.path();
  fs::path image_ = work_ / "fat.img";
  fs::path out_ = work_ / "out";
  std::string log_;
};

TEST_P(RealFatTest, DirMatchesMdirAndTwoRunsFindTheInstallation) {
  make_image();
  const struct {
    const char* dos_folder;
    const char* mtools_folder;
    const char* file;
  } folders[] = {{"c:\\", "::/", "dir_root"},
                 {"c:\\windows", "::/WINDOWS", "dir_windows"},
                 {"c:\\windows\\system", "::/WINDOWS/SYSTEM", "dir_system"}};
  // Read before the runs, which add the store folder to C:\WINDOWS.
  std::map<std::string, MdirListing> expected;
  for (const auto& folder : folders)
    expected[folder.file] = parse_mdir(mtools("mdir", image_, folder.mtools_folder));

  std::string why;
  if (!run_checks_mounted(why))
    GTEST_SKIP() << "no kernel here mounts vfat: " << why;

  for (const auto& folder : folders)
    expect_same_listing(testing::read_bytes(out_ / folder.file), expected[folder.file],
                        folder.dos_folder);
  EXPECT_EQ(expected["dir_windows"].label_line, " Volume in drive C is WIN98SE");

  EXPECT_EQ(testing::read_bytes(out_ / "first_run"), "0\n")
      << testing::read_bytes(out_ / "first_run.txt") << log_;
  EXPECT_EQ(testing::read_bytes(out_ / "second_run"), "1\n")
      << testing::read_bytes(out_ / "second_run.txt") << log_;
  const std::string listed = mtools("mdir -a -b", image_, "::/WINDOWS/OMBRELIX");
  for (const char* kept : {"win.1st", "winsys.1st", "win.dir", "winsys.dir", "win_ini.dir",
                           "sys_ini.dir", "reg.txt", "ver.txt", "win_log.txt", "wsys_log.txt"}) {
    EXPECT_NE(listed.find(std::string("/") + kept), std::string::npos) << kept << "\n" << listed;
  }
  EXPECT_EQ(listed.find(".tmp"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("wincomp.dir"), std::string::npos) << listed;

  const auto log_text = [&](const char* name) {
    return mtools("mtype", image_, std::string("::/WINDOWS/OMBRELIX/") + name);
  };
  EXPECT_NE(log_text("wsys_log.txt").find("new file or change ===>PSHOP98  DLL       \r\n"),
            std::string::npos)
      << log_text("wsys_log.txt");
  EXPECT_NE(log_text("wsys_log.txt")
                .find("size variation =======>COMCTL32 DLL       \r\n"
                      "      544,016  =======>      611,328 bytes\r\n"),
            std::string::npos);
  EXPECT_NE(log_text("w_inilog.txt")
                .find("new\\changed ==>run=C:\\Program Files\\Paint Shop 98\\pstray.exe\r\n"),
            std::string::npos)
      << log_text("w_inilog.txt");
  // The hidden hives are not in the listings, so no run saw them as new files.
  EXPECT_EQ(log_text("win_log.txt").find("SYSTEM   DAT"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Volumes, RealFatTest,
                         ::testing::Values(FatKind{"Fat16", "-F 16", 32 * 1024},
                                           FatKind{"Fat32", "-F 32", 64 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrelix::platform::command
