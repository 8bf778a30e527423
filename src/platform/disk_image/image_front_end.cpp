/*
 * Runs a program on a disk image inside a user-mode kernel and ends the caller as that program
 * ended. run_again_on_disk_image decides whether this is called for; run_on_image checks and
 * claims the image, starts the guard, the storage daemon where the format needs one, and the
 * kernel, then takes them down in the order kernel, daemon, guard. The request file carries the
 * run in and the outcome file carries its end back. Signals and new terminal sizes travel through
 * one control pipe, which the signal handler, SizeWatch and the guard write to.
 */
#include "platform/disk_image/image_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/disk_image/fat_volume_choice.h"
#include "platform/disk_image/guest_init.h"
#include "platform/disk_image/host_programs.h"
#include "platform/disk_image/image_format.h"
#include "platform/disk_image/image_holder.h"
#include "platform/disk_image/image_refusal.h"
#include "platform/disk_image/kernel_guard.h"
#include "platform/disk_image/private_folder.h"
#include "platform/disk_image/storage_daemon.h"
#include "platform/disk_image/user_mode_kernel.h"
#include "platform/drive.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"

extern char** environ;

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGuestProgram = "ombrelix-guest";
constexpr int kTrouble = 2;
constexpr const char* kInstalledGuest = "../libexec/ombrelix/ombrelix-guest";
constexpr int kForwardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The write end of the control pipe, for the signal handler.
volatile sig_atomic_t control_fd = -1;

// Sends the signal's number as one byte, 15 for SIGTERM. It may interrupt any code, so it calls
// only write, which is async-signal-safe, and puts errno back for code such as wait_for_kernel
// that is about to look at it.
void pass_signal_on(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (control_fd >= 0)
    (void)!::write(control_fd, &number, 1);
  errno = saved;
}

// While it lives, the requests to end go to the program inside instead of ending the front
// end, and a write to a closed pipe does not kill it.
class SignalsPassedOn {
 public:
  explicit SignalsPassedOn(int control) {
    // Set before the handlers are installed, and cleared by the destructor after they are gone, so
    // that no signal caught in between is dropped for want of a descriptor.
    control_fd = control;
    struct sigaction action {};
    action.sa_handler = pass_signal_on;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kForwardedSignals); ++i)
      ::sigaction(kForwardedSignals[i], &action, &saved_[i]);
    ::signal(SIGPIPE, SIG_IGN);
  }
  ~SignalsPassedOn() {
    for (std::size_t i = 0; i < std::size(kForwardedSignals); ++i)
      ::sigaction(kForwardedSignals[i], &saved_[i], nullptr);
    control_fd = -1;
  }
  SignalsPassedOn(const SignalsPassedOn&) = delete;
  SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;

 private:
  struct sigaction saved_[std::size(kForwardedSignals)]{};
};

// The terminal goes to the kernel's group while it runs, so that it may read the keys, and
// comes back with its modes as they were, however the kernel left them.
class TerminalLent {
 public:
  // Lends only what the front end has: a background job, whose group is not the terminal's
  // foreground one, leaves the terminal alone. The modes are read before the handover.
  explicit TerminalLent(pid_t group) {
    if (!::isatty(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp())
      return;
    has_modes_ = ::tcgetattr(STDIN_FILENO, &modes_) == 0;
    lent_ = with_sigttou_ignored([&] { return ::tcsetpgrp(STDIN_FILENO, group); }) == 0;
  }
  ~TerminalLent() {
    if (lent_)
      with_sigttou_ignored([] { return ::tcsetpgrp(STDIN_FILENO, ::getpgrp()); });
    if (has_modes_)
      with_sigttou_ignored([&] { return ::tcsetattr(STDIN_FILENO, TCSANOW, &modes_); });
  }
  TerminalLent(const TerminalLent&) = delete;
  TerminalLent& operator=(const TerminalLent&) = delete;

 private:
  // Once the terminal is lent, the front end is in a background group, where tcsetpgrp and
  // tcsetattr raise SIGTTOU and would stop it; with the signal ignored the calls go through.
  template <typename Call>
  static int with_sigttou_ignored(Call call) {
    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGTTOU, &ignore, &saved);
    const int result = call();
    ::sigaction(SIGTTOU, &saved, nullptr);
    return result;
  }

  struct termios modes_ {};
  bool has_modes_ = false;
  bool lent_ = false;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_private_file(const fs::path& file, const std::string& bytes) {
  // O_EXCL refuses a file or link that is already there; mode 0600 matters because the request
  // holds the caller's whole environment.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.is_open() || write_all(fd.get(), bytes).error != 0)
    throw ImageRefusal("cannot write " + file.string() + ": " + std::strerror(errno));
}

// The image is opened for writing only to see that it may be; nothing is written.
void refuse_unless_writable(const fs::path& image, const std::string& name) {
  UniqueFd fd(::open(image.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (fd.is_open())
    return;
  if (errno == EACCES || errno == EROFS || errno == EPERM)
    throw ImageRefusal(name +
                       " is read-only to you, and a run writes its store folder on "
                       "drive C: (make it writable, or run on a copy)");
  throw ImageRefusal("cannot open " + name + ": " + std::strerror(errno));
}

ImageFormat format_of(const fs::path& image, const std::string& name) {
  UniqueFd fd(::open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open())
    throw ImageRefusal("cannot read " + name + ": " + std::strerror(errno));
  std::string head(kFormatProbeBytes, '\0');
  const ssize_t got = ::pread(fd.get(), head.data(), head.size(), 0);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::string tail;
  // The size comes from seeking to the end, which also works for a block device, where stat gives
  // 0.
  const off_t size = ::lseek(fd.get(), 0, SEEK_END);
  // From 1024 bytes on, the last 512 cannot overlap the 512 of the head: at exactly 1024 the tail
  // starts at 512. A shorter file, or a failed seek (-1), leaves the tail empty.
  if (size >= 1024) {
    tail.resize(512);
    if (::pread(fd.get(), tail.data(), tail.size(), size - 512) != 512)
      tail.clear();
  }
  const ImageFormat format = image_format_of(head, tail);
  if (format == ImageFormat::kUnknown)
    throw ImageRefusal(name +
                       " is no disk image of a known format (raw with or without a "
                       "partition table, qcow2, VDI, VMDK or VHD)");
  return format;
}

// The user-mode kernel opens and locks a raw image only when the volume is mounted, and
// the daemon locks the others as it starts: until then another monitor on the same image
// would see nobody. A lock of the flock kind, which neither QEMU's nor the kernel's locks
// meet, claims the image for the whole run; the holder check of another monitor sees it.
UniqueFd claim_image(const fs::path& image, const std::string& name) {
  UniqueFd fd(::open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
    throw ImageRefusal(name +
                       " is in use (another program holds a lock on it): shut the "
                       "virtual machine down first");
  // The lock belongs to this open file description and goes when it is closed, so the caller has
  // to keep the descriptor for the whole run.
  return fd;
}

struct Preparation {
  ImageFormat format = ImageFormat::kUnknown;
  fs::path kernel;
};

// Everything that can be refused before anything starts.
Preparation prepare(const ImageRun& run, const std::string& name) {
  struct stat status {};
  if (::stat(run.image.c_str(), &status) != 0)
    throw ImageRefusal("cannot find " + name + ": " + std::strerror(errno));
  refuse_unless_writable(run.image, name);
  if (const std::optional<std::string> holder = image_holder(run.image))
    throw ImageRefusal(name + " is in use (" + *holder + "): shut the virtual machine down first");
  Preparation preparation;
  preparation.format = format_of(run.image, name);
  preparation.kernel = program_in_path(kKernelProgram);
  if (preparation.kernel.empty() || kernel_modules_folder().empty())
    throw ImageRefusal(std::string(kKernelProgram) + " or its modules are missing, which mount " +
                       name + " (install the Debian package " + std::string(kKernelPackage) + ")");
  if (run.guest_init.empty() || ::access(run.guest_init.c_str(), X_OK) != 0)
    throw ImageRefusal(std::string(kGuestProgram) + " is missing; it belongs beside the program");
  // The returned choice is dropped, so the call counts only for the refusal it may raise. Only a
  // raw image lays the disk out in the file just as it is.
  if (preparation.format == ImageFormat::kRaw)
    (void)choose_fat_volume(run.image, name);
  return preparation;
}

std::vector<std::string> environment_with_drive(const fs::path& mount_point) {
  std::vector<std::string> entries;
  // The "=" is part of the prefix, so the variable itself is replaced while one with a longer name
  // that starts the same is kept.
  const std::string drive = std::string(Drive::kEnvironmentVariable) + "=";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with(drive))
      entries.emplace_back(*entry);
  }
  entries.push_back(drive + mount_point.string());
  // The volume is mounted with tz=UTC, so UTC shows its times as Windows stored them, and a
  // change to or from summer time does not move every time in the listings.
  if (std::getenv("TZ") == nullptr)
    entries.emplace_back("TZ=UTC");
  return entries;
}

GuestRequest request_for(const ImageRun& run, const std::string& name, const fs::path& folder,
                         ImageFormat format) {
  GuestRequest request;
  request.image_name = name;
  // A raw image is the kernel's own ubd device; the other formats come from the storage daemon's
  // socket as a virtio disk.
  request.disk = format == ImageFormat::kRaw ? "/dev/ubda" : "/dev/vda";
  request.mount_point = (folder / "c").string();
  request.program = run.program;
  request.arguments = run.arguments;
  request.environment = environment_with_drive(request.mount_point);
  // With the error code, a working folder that was deleted gives an empty path instead of an
  // exception.
  std::error_code error;
  request.working_folder = fs::current_path(error).string();
  request.outcome_file = (folder / "outcome").string();
  request.stdin_is_terminal = ::isatty(STDIN_FILENO) != 0;
  request.stdout_is_terminal = ::isatty(STDOUT_FILENO) != 0;
  request.stderr_is_terminal = ::isatty(STDERR_FILENO) != 0;
  struct winsize size {};
  if (request.stdout_is_terminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    request.rows = size.ws_row;
    request.columns = size.ws_col;
  }
  return request;
}

// A path the kernel's command line can carry: the file itself, or a link to it in the
// private folder.
fs::path plain_path_to(const fs::path& file, const fs::path& folder, const char* link_name) {
  // Absolute, because a link's relative target would be looked up from the private folder.
  // "/home/a/my disk.img" has a space, so the kernel gets the link "disk" in that folder; the
  // folder's own path is plain by the choice of its root.
  const fs::path absolute = fs::absolute(file);
  if (is_plain_word(absolute.string()))
    return absolute;
  const fs::path link = folder / link_name;
  fs::create_symlink(absolute, link);
  return link;
}

// The kernel, not the front end, gets SIGWINCH while it has the terminal: the front end
// looks at the size now and then and sends each new one in.
class SizeWatch {
 public:
  // The first call only records the present size, which the program inside already has from the
  // request.
  explicit SizeWatch(int control) : control_(control) { changed(); }
  void send_if_changed() {
    if (!changed())
      return;
    // Rows, then columns, each with the low byte first: 300 columns (0x012C) go as 0x2C, 0x01.
    const unsigned char message[5] = {kNewSize, static_cast<unsigned char>(size_.ws_row & 0xFF),
                                      static_cast<unsigned char>(size_.ws_row >> 8),
                                      static_cast<unsigned char>(size_.ws_col & 0xFF),
                                      static_cast<unsigned char>(size_.ws_col >> 8)};
    (void)write_all(control_, std::string_view(reinterpret_cast<const char*>(message), 5));
  }

 private:
  // Gives false whenever stdout is no terminal, so nothing is sent then.
  bool changed() {
    struct winsize now {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &now) != 0)
      return false;
    const bool different = now.ws_row != size_.ws_row || now.ws_col != size_.ws_col;
    size_ = now;
    return different;
  }

  int control_;
  struct winsize size_ {};
};

constexpr int kSizeLookMilliseconds = 200;

// Polling the pidfd wakes the loop as soon as the kernel ends, and the timeout makes it look at
// the size. Without a pidfd, poll watches nothing and merely sleeps, so the end is noticed up to
// 200 ms late. A signal only cuts a wait short.
int wait_for_kernel(pid_t kernel, int control) {
  SizeWatch size(control);
  const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, kernel, 0)));
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(kernel, &status, WNOHANG);
    if (ended == kernel || (ended < 0 && errno != EINTR))
      return status;
    pollfd watched = {pidfd.get(), POLLIN, 0};
    ::poll(&watched, pidfd.is_open() ? 1 : 0, kSizeLookMilliseconds);
    size.send_if_changed();
  }
}

}  // namespace

// stat follows links, so a link to an image counts as one. A path that does not exist gives false.
bool names_disk_image(const fs::path& drive_c) {
  struct stat status {};
  return ::stat(drive_c.c_str(), &status) == 0 &&
         (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
}

// The folder of the program comes first. For /usr/local/bin/x the second candidate becomes
// /usr/local/libexec/ombrelix/ombrelix-guest.
fs::path guest_init_beside(const fs::path& program) {
  const fs::path folder = program.parent_path();
  for (const fs::path& candidate : {folder / kGuestProgram, folder / kInstalledGuest}) {
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate.lexically_normal();
  }
  return {};
}

GuestOutcome run_on_image(const ImageRun& run) {
  const std::string name = run.image.string();
  const Preparation preparation = prepare(run, name);
  // Claimed only after prepare: image_holder tries the flock through a descriptor of its own and
  // would take this claim for another program's. Declared before the folder, the guard and the
  // daemon, it is released after them on a return or an exception.
  const UniqueFd claim = claim_image(run.image, name);
  const PrivateFolder folder;
  for (const char* inner : {"c", "uml", "tmp"})
    fs::create_directory(folder.path() / inner);
  int control_ends[2];
  if (::pipe2(control_ends, O_CLOEXEC) != 0)
    throw ImageRefusal(std::string("cannot make a pipe: ") + std::strerror(errno));
  UniqueFd control_read(control_ends[0]);
  UniqueFd control_write(control_ends[1]);
  // The guard's process keeps a copy of the write end, through which it can still ask the program
  // to end when the front end is gone.
  KernelGuard guard(control_write.get());
  std::optional<StorageDaemon> daemon;
  KernelBoot boot;
  boot.kernel = preparation.kernel;
  boot.folder = folder.path();
  boot.guest_init = plain_path_to(run.guest_init, folder.path(), "init");
  boot.request = folder.path() / "request";
  boot.input_from_terminal = ::isatty(STDIN_FILENO) != 0;
  if (preparation.format == ImageFormat::kRaw) {
    boot.raw_disk = plain_path_to(run.image, folder.path(), "disk");
  } else {
    daemon.emplace(run.image, name, preparation.format, folder.path());
    // The guard signals this number as a process group, so the daemon has to lead a group of its
    // own.
    guard.watch_daemon(daemon->pid());
    boot.disk_socket = daemon->socket();
  }
  write_private_file(boot.request,
                     encode_request(request_for(run, name, folder.path(), preparation.format)));
  int kernel_status = 0;
  {
    // In place before the kernel starts: a signal that comes during the boot waits in the pipe
    // instead of ending the front end.
    const SignalsPassedOn signals(control_write.get());
    const pid_t kernel = start_kernel(boot, control_read.get());
    guard.watch_kernel(kernel);
    // With the front end's copy closed, a write after the kernel side has gone fails with EPIPE
    // instead of filling a pipe nobody reads.
    control_read.reset();
    {
      const TerminalLent terminal(kernel);
      kernel_status = wait_for_kernel(kernel, control_write.get());
    }
    // Its helper processes may outlive it.
    ::kill(-kernel, SIGKILL);
  }
  // Stopped only now that the kernel, which writes through it, is gone, and before the guard is
  // dismissed, so that a front end killed meanwhile still has its daemon ended.
  if (daemon)
    daemon->stop();
  guard.done();
  const std::optional<GuestOutcome> outcome = parse_outcome(read_bytes(folder.path() / "outcome"));
  // The kernel's own status serves only to explain a missing outcome, for example "killed by
  // signal 9".
  if (!outcome) {
    const std::string how = WIFSIGNALED(kernel_status)
                                ? "killed by signal " + std::to_string(WTERMSIG(kernel_status))
                                : "status " + std::to_string(WEXITSTATUS(kernel_status));
    throw ImageRefusal("the virtual machine for " + name + " ended before the run did (" + how +
                       ")");
  }
  return *outcome;
}

std::optional<int> run_again_on_disk_image(const std::vector<std::string>& arguments,
                                           std::string_view program_name, std::ostream& errors) {
  const char* drive_c = std::getenv(Drive::kEnvironmentVariable);
  // Inside the virtual machine the variable names the mount point, a folder, so the same program
  // passes this test there and does its work.
  if (drive_c == nullptr || !names_disk_image(drive_c))
    return std::nullopt;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  ImageRun image_run;
  image_run.image = drive_c;
  image_run.program = program.string();
  image_run.arguments = arguments;
  image_run.guest_init = guest_init_beside(program);
  try {
    end_as(run_on_image(image_run));
  } catch (const ImageRefusal& refusal) {
    errors << program_name << ": " << refusal.what() << '\n';
  } catch (const std::exception& failure) {
    errors << program_name << ": " << drive_c << ": " << failure.what() << '\n';
  }
  // Reached only after an exception, since end_as does not return.
  return kTrouble;
}

// A handled or ignored signal would not end the process, and a blocked one would stay pending, so
// the default action is restored and the signal unblocked before it is raised. One whose default
// action ends nothing, such as SIGCHLD, falls through to the exit status.
void end_as(const GuestOutcome& outcome) {
  if (outcome.signal != 0) {
    ::signal(outcome.signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, outcome.signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(outcome.signal);
  }
  std::exit(outcome.exit_status);
}

}  // namespace ombrelix::platform::disk_image
