// Who else uses a disk image: another process's lock of any kind, or its open descriptor.
#include "platform/disk_image/image_holder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "support/case_names.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::disk_image {
namespace {

// A child process that does `hold` to the file and keeps it so until it is killed.
class Holder {
 public:
  Holder(const std::filesystem::path& file, const std::function<void(int)>& hold) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(file.c_str(), O_RDWR);
      hold(fd);
      (void)!::write(ready[1], "x", 1);
      for (;;)
        ::pause();
    }
    char byte = 0;
    ::close(ready[1]);
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
  }
  ~Holder() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

void lock_bytes(int fd, int command, short type, off_t start) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  ::fcntl(fd, command, &lock);
}

struct HolderCase {
  std::string name;
  std::function<void(int)> hold;
  std::string said;  // what the answer holds
};

class ImageHolderTest : public ::testing::TestWithParam<HolderCase> {};

TEST_P(ImageHolderTest, SaysWhoHasTheImage) {
  TempFolder temp;
  const std::filesystem::path image = temp.write("win98.img", std::string(4096, '\0'));
  EXPECT_EQ(image_holder(image), std::nullopt);
  {
    const Holder holder(image, GetParam().hold);
    const std::optional<std::string> who = image_holder(image);
    ASSERT_TRUE(who);
    EXPECT_NE(who->find(GetParam().said), std::string::npos) << *who;
  }
  EXPECT_EQ(image_holder(image), std::nullopt) << "a holder that ended holds nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Holders, ImageHolderTest,
    ::testing::Values(
        HolderCase{"OpenOnly", [](int) {}, "has it open"},
        // QEMU locks single bytes of its image, past the end as well, per open file.
        HolderCase{"QemuStyleLockPastTheEnd",
                   [](int fd) { lock_bytes(fd, F_OFD_SETLK, F_RDLCK, 100 + 8192); },
                   "holds a lock on it"},
        HolderCase{"WholeFileWriteLock", [](int fd) { lock_bytes(fd, F_SETLK, F_WRLCK, 0); },
                   "holds a lock on it"},
        HolderCase{"Flock", [](int fd) { ::flock(fd, LOCK_EX); }, "holds a lock on it"}),
    testing::NameOfCase());

TEST(ImageHolderTest, NamesTheProcessThatHasItOpen) {
  TempFolder temp;
  const std::filesystem::path image = temp.write("win98.img", std::string(512, '\0'));
  const Holder holder(image, [](int) {});
  EXPECT_EQ(image_holder(image),
            "process " + std::to_string(holder.pid()) + " (ombrelix_tests) has it open");
}

}  // namespace
}  // namespace ombrelix::platform::disk_image
