#include "platform/errno_map.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/error.h"

namespace ombrelix::platform {
namespace {

// Stands for "76 when the file's folder is missing, else the operation's not-found answer".
constexpr int kByFolder = -1;

struct ErrnoRow {
  int host_errno;
  int open_input;
  int open_append;
  int create_append;
  int read_in;
  int write_out;
};

// The host errno values the text files can meet. A lock or share refusal by another program
// is what Linux reports as EAGAIN/EWOULDBLOCK (a lease or mandatory lock met by a
// non-blocking open), EBUSY or ETXTBSY. A full directory on the host shows as ENOSPC,
// EDQUOT or EMLINK when the entry is created; running out of file handles is "Too many
// files" as it was under DOS. A folder or device where a file was expected is refused access.
constexpr ErrnoRow kErrnoTable[] = {
    //  errno        input          append         create         read  write
    {ENOENT, kByFolder, kByFolder, kByFolder, kPathFileAccessError, kPathFileAccessError},
    {ENOTDIR, kPathNotFound, kPathNotFound, kPathNotFound, kPathFileAccessError,
     kPathFileAccessError},
    {EACCES, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError},
    {EPERM, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError},
    {EROFS, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError},
    {EISDIR, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     kPathFileAccessError},
    {EAGAIN, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied},
#if EWOULDBLOCK != EAGAIN
    {EWOULDBLOCK, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied},
#endif
    {EBUSY, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied},
    {ETXTBSY, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied},
    {EMFILE, kTooManyFiles, kTooManyFiles, kTooManyFiles, kPathFileAccessError,
     kPathFileAccessError},
    {ENFILE, kTooManyFiles, kTooManyFiles, kTooManyFiles, kPathFileAccessError,
     kPathFileAccessError},
    {ENOSPC, kFileNotFound, kPathFileAccessError, kTooManyFiles, kPathFileAccessError, kDiskFull},
    {EDQUOT, kFileNotFound, kPathFileAccessError, kTooManyFiles, kPathFileAccessError, kDiskFull},
    {EMLINK, kFileNotFound, kPathFileAccessError, kTooManyFiles, kPathFileAccessError,
     kPathFileAccessError},
    {EFBIG, kFileNotFound, kPathFileAccessError, kPathFileAccessError, kPathFileAccessError,
     kDiskFull},
};

// Every errno the table does not name: the catch-all answer of each operation.
constexpr ErrnoRow kOtherErrno = {0,
                                  kFileNotFound,
                                  kPathFileAccessError,
                                  kPathFileAccessError,
                                  kPathFileAccessError,
                                  kPathFileAccessError};

const ErrnoRow& row_for(int host_errno) {
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.host_errno == host_errno)
      return row;
  }
  return kOtherErrno;
}

int column(const ErrnoRow& row, FileOperation operation) {
  switch (operation) {
    case FileOperation::open_input:
      return row.open_input;
    case FileOperation::open_append:
      return row.open_append;
    case FileOperation::create_append:
      return row.create_append;
    case FileOperation::read_in:
      return row.read_in;
    case FileOperation::write_out:
      return row.write_out;
  }
  return kOtherErrno.write_out;
}

// The answer for a missing entry whose folder does exist: a missing file for input; for
// append the file is created, so a missing entry there is a dangling link or a race.
int file_missing_answer(FileOperation operation) {
  return operation == FileOperation::open_input ? kFileNotFound : kPathFileAccessError;
}

}  // namespace

bool folder_of_exists(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  struct stat info {};
  return ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int error_number_for(FileOperation operation, int host_errno, const std::filesystem::path& path) {
  const int number = column(row_for(host_errno), operation);
  if (number != kByFolder)
    return number;
  return folder_of_exists(path) ? file_missing_answer(operation) : kPathNotFound;
}

}  // namespace ombrelix::platform
