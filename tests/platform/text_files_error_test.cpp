/*
 * Provokes failures in TextFiles and compares the error number each one raises with the expected
 * one, where 0 from error_of means that nothing was raised. Wrong calls need only the table
 * itself; for the rest the tests prepare the host with odd directory entries, narrowed
 * permissions, leases or lowered resource limits. After a failure they also check what is left:
 * which numbers are open and which bytes or files are on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/text_files.h"
#include "support/as_nobody.h"
#include "support/error_of.h"
#include "support/sanitizers.h"
#include "support/temp_folder.h"

namespace ombrelix::platform {
namespace {

class TextFilesErrorTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  TextFiles files_;
};

// Number 1 is open for input, 3 for append and 2 not at all, so the calls can meet each wrong
// state. A read from an append file counts as input past the end, while at_end on it is a wrong
// mode; closing a number that is not open, even -1, is no error.
TEST_F(TextFilesErrorTest, WrongNumberOrMode) {
  const auto input = folder_.write("in.txt", "a\r\n");
  files_.open(input, FileMode::input, 1);
  files_.open(folder_ / "out.txt", FileMode::append, 3);
  const struct {
    const char* name;
    std::function<void()> action;
    int number;
  } cases[] = {
      {"read line, not open", [&] { files_.read_line(2); }, kBadFileNameOrNumber},
      {"read line, append", [&] { files_.read_line(3); }, kInputPastEndOfFile},
      {"at end, not open", [&] { files_.at_end(2); }, kBadFileNameOrNumber},
      {"at end, append", [&] { files_.at_end(3); }, kBadFileMode},
      {"write line, not open", [&] { files_.write_line(2, "x"); }, kBadFileNameOrNumber},
      {"write line, input", [&] { files_.write_line(1, "x"); }, kBadFileMode},
      {"print, input", [&] { files_.print(1, "x", false); }, kBadFileMode},
      {"read line, number 0", [&] { files_.read_line(0); }, kBadFileNameOrNumber},
      {"write line, number 256", [&] { files_.write_line(256, "x"); }, kBadFileNameOrNumber},
      {"open number 0", [&] { files_.open(input, FileMode::input, 0); }, kBadFileNameOrNumber},
      {"open number 256", [&] { files_.open(input, FileMode::input, 256); }, kBadFileNameOrNumber},
      {"close, not open", [&] { files_.close(2); }, 0},
      {"close, number -1", [&] { files_.close(-1); }, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(c.action), c.number) << c.name;
  EXPECT_EQ(files_.read_line(1), "a");  // the failures left the open files alone
}

// An open is refused on two grounds: the number is taken, whatever the path, or the new open is
// for append and the file is already open. The file itself is compared, not its path, so another
// spelling or a hard link makes no difference.
TEST_F(TextFilesErrorTest, FileAlreadyOpen) {
  const auto a = folder_.write("a.txt", "a\r\n");
  const auto b = folder_.write("b.txt", "b\r\n");
  files_.open(a, FileMode::input, 3);
  files_.open(b, FileMode::append, 4);
  std::filesystem::create_hard_link(b, folder_ / "b-link.txt");
  const struct {
    const char* name;
    std::filesystem::path path;
    FileMode mode;
    int number;
  } cases[] = {
      {"number in use, another path", b, FileMode::input, 3},
      {"number in use, same path", a, FileMode::input, 3},
      {"number in use, append", folder_ / "c.txt", FileMode::append, 4},
      {"append of a file open for input", a, FileMode::append, 5},
      {"append of a file open for append", b, FileMode::append, 5},
      {"append through another spelling", folder_ / "." / "b.txt", FileMode::append, 5},
      {"append through a hard link", folder_ / "b-link.txt", FileMode::append, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { files_.open(c.path, c.mode, c.number); }), kFileAlreadyOpen) << c.name;
  }
  EXPECT_FALSE(files_.is_open(5));
  // The number is checked before the file is touched: a refused append must not leave a new empty
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "c.txt"));
  EXPECT_EQ(error_of([&] { files_.open(b, FileMode::input, 5); }), 0) << "input may share";
}

TEST_F(TextFilesErrorTest, MissingFileOrFolderAndThingsThatAreNotFiles) {
  const auto plain = folder_.write("plain.txt", "");
  std::filesystem::create_directory(folder_ / "sub");
  // A plain open of a FIFO for reading waits until a writer comes, so an open that did not guard
  // against this would hang the test instead of raising a number.
  ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0666), 0);
  // The target's folder exists but the target does not: input finds no file, and append refuses
  // rather than create the target through the link.
  std::filesystem::create_symlink(folder_ / "sub" / "target.txt", folder_ / "dangling");
  const struct {
    const char* name;
    std::filesystem::path path;
    int input;
    int append;
  } cases[] = {
      {"missing file", folder_ / "missing.txt", kFileNotFound, 0},
      {"missing folder", folder_ / "gone" / "f.txt", kPathNotFound, kPathNotFound},
      {"missing folders", folder_ / "gone" / "deeper" / "f.txt", kPathNotFound, kPathNotFound},
      {"a file as folder", plain / "f.txt", kPathNotFound, kPathNotFound},
      {"a folder", folder_ / "sub", kPathFileAccessError, kPathFileAccessError},
      {"a FIFO", folder_ / "pipe", kPathFileAccessError, kPathFileAccessError},
      {"a device", "/dev/null", kPathFileAccessError, kPathFileAccessError},
      {"a dangling link", folder_ / "dangling", kFileNotFound, kPathFileAccessError},
  };
  for (const auto& c : cases) {
    // Input goes first, because the append creates missing.txt and the input would then find it.
    EXPECT_EQ(error_of([&] { files_.open(c.path, FileMode::input, 1); }), c.input) << c.name;
    EXPECT_FALSE(files_.is_open(1)) << c.name;
    EXPECT_EQ(error_of([&] { files_.open(c.path, FileMode::append, 2); }), c.append) << c.name;
    files_.close(2);
  }
  EXPECT_TRUE(std::filesystem::exists(folder_ / "missing.txt")) << "append created it";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "gone"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "sub" / "target.txt"));
}

TEST_F(TextFilesErrorTest, RefusedAccess) {
  const std::optional<bool> passed =
      ombrelix::testing::passes_without_superuser_rights(folder_.path(), [&] {
        const auto write_only = folder_.write("write-only.txt", "x\r\n");
        const auto read_only = folder_.write("read-only.txt", "x\r\n");
        std::filesystem::permissions(write_only, std::filesystem::perms::owner_write);
        std::filesystem::permissions(read_only, std::filesystem::perms::owner_read);
        EXPECT_EQ(error_of([&] { files_.open(write_only, FileMode::input, 1); }),
                  kPathFileAccessError);
        // Append has to read as well, since it looks for a Ctrl-Z near the end to find where to
        // write, so permission to write is not enough.
        EXPECT_EQ(error_of([&] { files_.open(write_only, FileMode::append, 1); }),
                  kPathFileAccessError);
        EXPECT_EQ(error_of([&] { files_.open(read_only, FileMode::append, 1); }),
                  kPathFileAccessError);
        // The folder is narrowed last, since the two files had to be created in it. Names in it
        // can still be looked up, but no new entry can be made.
        std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        EXPECT_EQ(error_of([&] { files_.open(folder_ / "new.txt", FileMode::append, 1); }),
                  kPathFileAccessError);
        EXPECT_FALSE(files_.is_open(1));
      });
  if (!passed)
    GTEST_SKIP() << "permissions do not bind the superuser, and nobody is not there to run as";
  EXPECT_TRUE(*passed);
}

// A lease is how one program on Linux holds a file against the opens of others; the open
// meets it without waiting for the lease to be broken.
TEST_F(TextFilesErrorTest, AnotherProgramsLease) {
  const auto held = folder_.write("held.txt", "x\r\n");
  struct sigaction ignore {};
  struct sigaction old {};
  // The default action of SIGIO ends the process, and the test is itself the lease holder that
  // gets the signal.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGIO, &ignore, &old);  // the lease holder is told of the break by SIGIO
  // A read lease conflicts only with opens for writing, a write lease with any open, so each lease
  // is paired with a mode that meets it.
  const struct {
    int lease;
    FileMode mode;
  } cases[] = {{F_RDLCK, FileMode::append}, {F_WRLCK, FileMode::input}};
  for (const auto& c : cases) {
    const int holder = ::open(held.c_str(), c.lease == F_RDLCK ? O_RDONLY : O_WRONLY);
    ASSERT_GE(holder, 0);
    if (::fcntl(holder, F_SETLEASE, c.lease) != 0) {
      ::close(holder);
      ::sigaction(SIGIO, &old, nullptr);
      GTEST_SKIP() << "leases are not available here";
    }
    EXPECT_EQ(error_of([&] { files_.open(held, c.mode, 1); }), kPermissionDenied);
    EXPECT_FALSE(files_.is_open(1));
    ::close(holder);
  }
  ::sigaction(SIGIO, &old, nullptr);
}

// That the file is open under another number is known before the open is tried, so it wins
// over whatever the open itself would have met.
TEST_F(TextFilesErrorTest, FileInUseIsAlreadyOpenEvenWhileAnotherProgramHoldsIt) {
  const auto held = folder_.write("held.txt", "x\r\n");
  files_.open(held, FileMode::input, 1);
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGIO, &ignore, &old);
  // A read lease can be had although the file is already open, because number 1 only reads it. The
  // append then meets both obstacles, and the lease alone would give kPermissionDenied.
  const int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  if (::fcntl(holder, F_SETLEASE, F_RDLCK) != 0) {
    ::close(holder);
    ::sigaction(SIGIO, &old, nullptr);
    GTEST_SKIP() << "leases are not available here";
  }
  EXPECT_EQ(error_of([&] { files_.open(held, FileMode::append, 2); }), kFileAlreadyOpen);
  EXPECT_FALSE(files_.is_open(2));
  ::close(holder);
  ::sigaction(SIGIO, &old, nullptr);
}

// The host's resource limits bind every user, so they stand in for a full folder table and a
// full disk.
class ResourceLimit {
 public:
  // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft limit
  // again without special rights.
  ResourceLimit(int resource, rlim_t soft) : resource_(resource) {
    ::getrlimit(resource_, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = soft;
    ::setrlimit(resource_, &lowered);
  }
  ~ResourceLimit() { ::setrlimit(resource_, &old_); }

 private:
  int resource_;
  rlimit old_{};
};

TEST_F(TextFilesErrorTest, TooManyFiles) {
  if (testing::kUnderSanitizers)
    GTEST_SKIP() << testing::kNoHandleExhaustionUnderSanitizers;
  const auto existing = folder_.write("a.txt", "a\r\n");
  // An open gets the lowest free descriptor, so every number below the probe's is taken. If it is
  // 5, a limit of 5 allows only 0 to 4 and the next open fails, while descriptors already open go
  // on working.
  const int probe = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(probe, 0);
  ::close(probe);
  {
    ResourceLimit no_more_handles(RLIMIT_NOFILE, static_cast<rlim_t>(probe));
    EXPECT_EQ(error_of([&] { files_.open(existing, FileMode::input, 1); }), kTooManyFiles);
    EXPECT_EQ(error_of([&] { files_.open(existing, FileMode::append, 1); }), kTooManyFiles);
    EXPECT_EQ(error_of([&] { files_.open(folder_ / "new.txt", FileMode::append, 1); }),
              kTooManyFiles);
  }
  EXPECT_FALSE(files_.is_open(1));
}

class DiskFullTest : public TextFilesErrorTest {
 protected:
  // SIGXFSZ by default ends the process, so it is ignored before a test lowers the file size
  // limit, and its old handling returns only after the limit is lifted.
  void SetUp() override {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old_);  // a write past the limit then fails with EFBIG
  }
  void TearDown() override { ::sigaction(SIGXFSZ, &old_, nullptr); }

  struct sigaction old_ {};
};

TEST_F(DiskFullTest, BufferThatCannotBeWrittenOutWhenFull) {
  files_.open(folder_ / "a.txt", FileMode::append, 3);
  ResourceLimit small_files(RLIMIT_FSIZE, 100);
  // The 600 bytes fill the 512-byte buffer inside the print, so the print itself raises the
  // failure. The write-out gets 100 bytes in before the limit stops it.
  EXPECT_EQ(error_of([&] { files_.print(3, std::string(600, 'a'), false); }), kDiskFull);
  EXPECT_EQ(std::filesystem::file_size(folder_ / "a.txt"), 100u);
}

// The close frees the number even when the write-out fails, and closing all still closes
// and writes out every other file before it raises the failure.
TEST_F(DiskFullTest, CloseAllWritesOutTheOthersAfterAFailure) {
  files_.open(folder_ / "a.txt", FileMode::append, 3);
  files_.open(folder_ / "b.txt", FileMode::append, 4);
  // Both texts are shorter than the buffer, so nothing is on disk before close_all. Then the 200
  // bytes hit the limit after 100, while the 50 fit under it.
  files_.print(3, std::string(200, 'a'), false);
  files_.print(4, std::string(50, 'b'), false);
  {
    ResourceLimit small_files(RLIMIT_FSIZE, 100);
    EXPECT_EQ(error_of([&] { files_.close_all(); }), kDiskFull);
  }
  EXPECT_FALSE(files_.is_open(3));
  EXPECT_FALSE(files_.is_open(4));
  EXPECT_EQ(folder_.read("a.txt"), std::string(100, 'a'));
  EXPECT_EQ(folder_.read("b.txt"), std::string(50, 'b'));
}

// What a failed write-out could not save stays in the buffer: once there is room again the
// next write-out saves it, so nothing is lost but what the disk never took.
TEST_F(DiskFullTest, UnwrittenBytesAreKeptForTheNextWriteOut) {
  files_.open(folder_ / "a.txt", FileMode::append, 3);
  {
    ResourceLimit small_files(RLIMIT_FSIZE, 100);
    // 100 of the 512 bytes are written and 412 stay in the buffer. The line b adds three more, so
    // after the close the file holds 512 + 3 = 515 bytes, with none written twice.
    EXPECT_EQ(error_of([&] { files_.print(3, std::string(512, 'a'), false); }), kDiskFull);
  }
  files_.write_line(3, "b");
  files_.close(3);
  EXPECT_EQ(folder_.read("a.txt"), std::string(512, 'a') + "b\r\n");
}

// A log kept open between records fails its write-out at the close as one opened for each
// record does, and the handle that failed is not kept: the next record opens the log anew.
TEST_F(DiskFullTest, KeptAppendsFailAsAnyOther) {
  for (const bool keeping : {false, true}) {
    SCOPED_TRACE(keeping ? "kept open" : "opened per record");
    TempFolder folder;
    TextFiles files;
    files.keep_appends_open(keeping);
    const auto log = folder / "log.txt";
    files.open(log, FileMode::append, 3);
    files.write_line(3, std::string(60, 'a'));
    files.close(3);
    {
      ResourceLimit small_files(RLIMIT_FSIZE, 100);
      files.open(log, FileMode::append, 3);
      files.write_line(3, std::string(60, 'b'));
      // The log already has 62 bytes, so 38 of the second record fit under 100. The other 24, its
      // CR LF among them, are dropped with the failed close, so the c written later follows the 38
      // b directly.
      EXPECT_EQ(error_of([&] { files.close(3); }), kDiskFull);
      EXPECT_FALSE(files.is_open(3));
    }
    files.open(log, FileMode::append, 3);
    files.write_line(3, "c");
    files.close(3);
    EXPECT_EQ(folder.read("log.txt"),
              std::string(60, 'a') + "\r\n" + std::string(38, 'b') + "c\r\n");
  }
}

}  // namespace
}  // namespace ombrelix::platform
