/*
 * Checks that error_number_for picks its answer from the operation, the host errno and the path
 * together. The first test walks a table with a path whose folder exists, so only the operation
 * and the errno vary. The second holds ENOENT fixed and varies the path, since that errno alone
 * does not tell a missing file from a missing folder.
 */
#include "platform/errno_map.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/error.h"
#include "support/temp_folder.h"

namespace ombrelix::platform {
namespace {

TEST(ErrnoMapTest, EachOperationHasItsOwnAnswer) {
  using Op = FileOperation;
  // One errno can map differently by operation: ENOSPC gives kTooManyFiles while creating an entry
  // but kDiskFull while writing, and ENAMETOOLONG gives kFileNotFound for input but
  // kPathFileAccessError for append.
  const struct {
    Op operation;
    int host_errno;
    int number;
  } cases[] = {
      {Op::open_input, ENOTDIR, kPathNotFound},
      {Op::open_append, ENOTDIR, kPathNotFound},
      {Op::open_input, EACCES, kPathFileAccessError},
      {Op::open_append, EACCES, kPathFileAccessError},
      {Op::open_append, EROFS, kPathFileAccessError},
      {Op::open_input, EISDIR, kPathFileAccessError},
      {Op::open_input, EAGAIN, kPermissionDenied},
      {Op::open_append, EWOULDBLOCK, kPermissionDenied},
      {Op::open_append, ETXTBSY, kPermissionDenied},
      {Op::open_input, EBUSY, kPermissionDenied},
      {Op::write_out, EAGAIN, kPermissionDenied},
      {Op::open_input, EMFILE, kTooManyFiles},
      {Op::open_append, ENFILE, kTooManyFiles},
      {Op::create_append, ENOSPC, kTooManyFiles},
      {Op::create_append, EDQUOT, kTooManyFiles},
      {Op::create_append, EMLINK, kTooManyFiles},
      {Op::create_append, EACCES, kPathFileAccessError},
      {Op::write_out, ENOSPC, kDiskFull},
      {Op::write_out, EDQUOT, kDiskFull},
      {Op::write_out, EFBIG, kDiskFull},
      {Op::write_out, EIO, kPathFileAccessError},
      {Op::read_in, EIO, kPathFileAccessError},
      {Op::open_input, ENAMETOOLONG, kFileNotFound},
      {Op::open_input, ELOOP, kFileNotFound},
      {Op::open_append, ENAMETOOLONG, kPathFileAccessError},
      {Op::open_input, EINVAL, kFileNotFound},
      {Op::open_append, EINVAL, kPathFileAccessError},
  };
  // The folder is real but f.txt is not created; the errno is handed in, so no operation has to
  // fail.
  TempFolder folder;
  for (const auto& c : cases) {
    EXPECT_EQ(error_number_for(c.operation, c.host_errno, folder / "f.txt"), c.number)
        << static_cast<int>(c.operation) << " errno " << c.host_errno;
  }
}

TEST(ErrnoMapTest, MissingEntryIsAMissingFolderOnlyWhenTheFolderIsMissing) {
  TempFolder folder;
  const auto in_folder = folder / "f.txt";
  const auto in_missing_folder = folder / "gone" / "f.txt";
  // The parent here is a regular file, which must count as a missing folder just as an absent one
  // does.
  const auto under_a_file = folder.write("plain", "") / "f.txt";
  EXPECT_EQ(error_number_for(FileOperation::open_input, ENOENT, in_folder), kFileNotFound);
  EXPECT_EQ(error_number_for(FileOperation::open_append, ENOENT, in_folder), kPathFileAccessError);
  for (const auto& path : {in_missing_folder, under_a_file}) {
    for (auto operation :
         {FileOperation::open_input, FileOperation::open_append, FileOperation::create_append}) {
      EXPECT_EQ(error_number_for(operation, ENOENT, path), kPathNotFound) << path;
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform
