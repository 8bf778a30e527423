#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

// A disk that runs full on cue, for the code that must lose nothing when it does. The work
// runs in a child process, which alone sees the full disk; what it finds comes back as text.
// On the small file system the child's writes to the folder stay in the child: the parent
// finds the folder as it left it.
namespace ombrelix::testing {

// How the child's disk is made full.
enum class FullDiskKind {
  // A 256 KB tmpfs mounted over the folder, in a mount namespace of the child's own, filled
  // with a filler file: writes fail with ENOSPC as on any full disk. Needs root.
  kSmallFileSystem,
  // A file-size limit of 0 with SIGXFSZ ignored: every write that grows a file fails (EFBIG).
  kFileSizeLimit,
};

// The child's disk: full from fill() until free().
class FullDisk {
 public:
  FullDisk(std::filesystem::path folder, FullDiskKind kind)
      : folder_(std::move(folder)), kind_(kind) {}

  void fill() {
    if (kind_ == FullDiskKind::kSmallFileSystem) {
      const int filler = ::open(filler_path().c_str(), O_WRONLY | O_CREAT, 0644);
      static char block[4096];
      while (::write(filler, block, sizeof block) > 0) {
      }
      while (::write(filler, block, 1) > 0) {
      }
      ::close(filler);
    } else {
      std::signal(SIGXFSZ, SIG_IGN);
      set_file_size_limit(0);
    }
  }
  void free() {
    if (kind_ == FullDiskKind::kSmallFileSystem)
      ::unlink(filler_path().c_str());
    else
      set_file_size_limit(RLIM_INFINITY);
  }
  // The filler's name in the folder, which the body does not count as its own.
  static constexpr const char* kFillerName = "filler";

 private:
  std::filesystem::path filler_path() const { return folder_ / kFillerName; }
  static void set_file_size_limit(rlim_t bytes) {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }

  std::filesystem::path folder_;
  FullDiskKind kind_;
};

// Runs body in a forked child, where `disk` fills the disk and frees it again (for
// kSmallFileSystem, only in `folder`). Returns what body returned, or a text that says how the
// child ended when it did not return. kSmallFileSystem falls back on kFileSizeLimit when the
// host refuses the mount (not root, no namespaces); *used tells which one ran.
inline std::string run_with_full_disk(const std::filesystem::path& folder, FullDiskKind kind,
                                      const std::function<std::string(FullDisk& disk)>& body,
                                      FullDiskKind* used = nullptr) {
  int report[2];
  if (::pipe(report) != 0)
    return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    FullDiskKind kind_used = FullDiskKind::kFileSizeLimit;
    if (kind == FullDiskKind::kSmallFileSystem && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
      // The small disk hides the folder's files from the child only; it starts with a copy of
      // them, so the files the parent sees afterwards are those it had.
      const std::filesystem::path aside = folder.string() + ".aside";
      std::filesystem::copy(folder, aside, std::filesystem::copy_options::recursive);
      if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0) {
        kind_used = FullDiskKind::kSmallFileSystem;
        std::filesystem::copy(aside, folder, std::filesystem::copy_options::recursive);
      }
      std::filesystem::remove_all(aside);
    }
    FullDisk disk(folder, kind_used);
    std::string text = std::string(1, kind_used == FullDiskKind::kSmallFileSystem ? 't' : 'l');
    text += body(disk);
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t written = ::write(report[1], next, left);
      if (written <= 0)
        break;
      next += written;
      left -= static_cast<std::size_t>(written);
    }
    std::_Exit(0);
  }
  ::close(report[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = ::read(report[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(got));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || text.empty())
    return "child ended with status " + std::to_string(status);
  if (used != nullptr)
    *used = text[0] == 't' ? FullDiskKind::kSmallFileSystem : FullDiskKind::kFileSizeLimit;
  return text.substr(1);
}

}  // namespace ombrelix::testing
