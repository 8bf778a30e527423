/*
 * Runs one request from start to power-off as process 1 of the virtual machine. run_guest_init
 * decodes the request and opens the console lines, then run_request loads modules, waits for the
 * disk, mounts the volume, forks the program and waits for it while control messages are passed
 * on. Failures travel up as exceptions to run_guest_init, which prints them on the error line. The
 * outcome is written after the unmount, and power_off comes last.
 */
#include "platform/disk_image/guest_init.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk_image/fat_volume_choice.h"
#include "platform/disk_image/guest_request.h"
#include "platform/disk_image/image_refusal.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModules = "/usr/lib/uml/modules";
// The exit status reported when the run itself fails, as opposed to the program's own status.
constexpr int kTrouble = 2;
constexpr auto kDeviceWait = std::chrono::seconds(5);

// Where the init's own messages go before the program's error line is open: nowhere the
// user sees, as the kernel's console is silent.
int message_fd = -1;

void say(const std::string& line) {
  if (message_fd >= 0)
    (void)write_all(message_fd, line + "\n");
}

// The sync comes first because reboot does not write cached data back itself. _Exit is reached
// only if the reboot call fails.
[[noreturn]] void power_off() {
  ::sync();
  ::reboot(RB_POWER_OFF);
  std::_Exit(kTrouble);
}

// The fsync pushes the text out before the machine is powered off. If the file cannot be opened,
// no outcome is left and nothing is reported.
void write_outcome(const std::string& file, const std::string& text) {
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.is_open())
    return;
  (void)write_all(fd.get(), text);
  ::fsync(fd.get());
}

void load_module(const fs::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open())
    throw ImageRefusal("cannot read the kernel module " + file.string() + ": " +
                       std::strerror(errno) + " (Debian package user-mode-linux)");
  // EEXIST means that the module is loaded already, which is as good as loading it.
  if (::syscall(SYS_finit_module, fd.get(), "", 0) != 0 && errno != EEXIST)
    throw ImageRefusal("cannot load the kernel module " + file.string() + ": " +
                       std::strerror(errno));
}

void load_modules(bool virtio_disk) {
  struct utsname names {};
  ::uname(&names);
  // The running kernel's release selects the folder, since modules must match the kernel that
  // loads them.
  const fs::path modules = fs::path(kModules) / names.release / "kernel";
  // finit_module does not load dependencies, so the order matters: vfat.ko uses symbols of fat.ko
  // and has to follow it.
  std::vector<fs::path> files = {"fs/fat/fat.ko", "fs/fat/vfat.ko", "fs/nls/nls_cp437.ko",
                                 "fs/nls/nls_iso8859-1.ko"};
  if (virtio_disk)
    files.push_back("drivers/block/virtio_blk.ko");
  for (const fs::path& file : files)
    load_module(modules / file);
}

// Device nodes appear as the drivers find the disk and read its partition table.
void wait_for_device(const std::string& device) {
  // The steady clock keeps the limit right even if the time of day is changed. The node is tested
  // every 2 ms, and at least once.
  const auto deadline = std::chrono::steady_clock::now() + kDeviceWait;
  while (::access(device.c_str(), R_OK) != 0) {
    if (std::chrono::steady_clock::now() > deadline)
      throw ImageRefusal("the virtual machine does not see the disk (" + device + ")");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Binary mode and a whole-buffer copy keep the NUL bytes that separate the request's fields.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Bytes pass through a line unchanged unless the host end is a terminal, where the line
// behaves as a terminal does (the program then sets its own modes).
void set_raw_unless_terminal(int fd, bool terminal) {
  // Without raw modes the line would, for instance, turn a newline into carriage return and
  // newline, and so alter output that goes to a file or a pipe.
  if (terminal)
    return;
  struct termios modes {};
  if (::tcgetattr(fd, &modes) != 0)
    return;
  ::cfmakeraw(&modes);
  ::tcsetattr(fd, TCSANOW, &modes);
}

struct Lines {
  UniqueFd program;
  UniqueFd errors;
  UniqueFd control;
};

// O_NOCTTY leaves the program's line free for become_program to claim as controlling terminal. The
// control line is non-blocking, so a read without data returns at once. A line that fails to open
// stays closed, and users of the control line check for that.
Lines open_lines(const GuestRequest& request) {
  Lines lines;
  lines.program.reset(::open(kProgramLine, O_RDWR | O_NOCTTY | O_CLOEXEC));
  lines.errors.reset(::open(kErrorLine, O_WRONLY | O_NOCTTY | O_CLOEXEC));
  lines.control.reset(::open(kControlLine, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (lines.program.is_open())
    set_raw_unless_terminal(lines.program.get(), request.stdout_is_terminal);
  if (lines.errors.is_open())
    set_raw_unless_terminal(lines.errors.get(), request.stderr_is_terminal);
  if (lines.control.is_open())
    set_raw_unless_terminal(lines.control.get(), false);
  return lines;
}

// The partition's own device: the kernel reads the partition table itself.
std::string volume_device(const GuestRequest& request, const FatVolumeChoice& choice) {
  // Partition 1 of "/dev/ubda" is "/dev/ubda1".
  return choice.partition == 0 ? request.disk : request.disk + std::to_string(choice.partition);
}

std::vector<std::string> program_arguments(const GuestRequest& request) {
  std::vector<std::string> arguments = {request.program};
  // Only an argument that equals kDriveArgument as a whole is replaced; one that merely contains
  // it passes unchanged.
  for (const std::string& argument : request.arguments)
    arguments.push_back(argument == kDriveArgument ? request.mount_point : argument);
  return arguments;
}

// Builds the null-terminated array that execve expects. The pointers lead into the strings of
// `texts`, which must stay alive and unchanged while the array is used.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in the forked child and ends in execve or _Exit. setsid has to come before TIOCSCTTY,
// because only a session leader can take a controlling terminal. The descriptors made by dup2 lack
// the close-on-exec flag, so they survive execve while the originals are closed.
[[noreturn]] void become_program(const GuestRequest& request, const Lines& lines) {
  ::setsid();
  ::ioctl(lines.program.get(), TIOCSCTTY, 0);
  if (request.rows > 0 && request.columns > 0) {
    struct winsize size {};
    size.ws_row = request.rows;
    size.ws_col = request.columns;
    ::ioctl(lines.program.get(), TIOCSWINSZ, &size);
  }
  ::dup2(lines.program.get(), STDIN_FILENO);
  ::dup2(lines.program.get(), STDOUT_FILENO);
  ::dup2(lines.errors.get(), STDERR_FILENO);
  if (::chdir(request.working_folder.c_str()) != 0)
    (void)::chdir("/");
  // Ignored signals and the signal mask are inherited through execve, so both are reset here. The
  // calls for SIGKILL and SIGSTOP fail without effect.
  for (int signal = 1; signal < NSIG; ++signal)
    std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Copies, because execve takes pointers to non-const characters and the request is const.
  std::vector<std::string> arguments = program_arguments(request);
  std::vector<std::string> environment = request.environment;
  std::vector<char*> argv = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  ::execve(request.program.c_str(), argv.data(), envp.data());
  // Reached only when execve failed. _Exit ends the child without running the exit handlers and
  // destructors it shares with the init, which then sees an ordinary exit with status 2.
  const std::string failure =
      "ombrelix: cannot start " + request.program + ": " + std::strerror(errno) + "\n";
  (void)write_all(STDERR_FILENO, failure);
  std::_Exit(kTrouble);
}

// Gathers bytes that may arrive in pieces on the non-blocking line; poll keeps the loop from
// spinning between them. At end of input or on another error it returns early and leaves the
// remaining bytes as the caller set them.
void read_exactly(int fd, unsigned char* bytes, std::size_t count) {
  for (std::size_t got = 0; got < count;) {
    pollfd ready = {fd, POLLIN, 0};
    ::poll(&ready, 1, 100);
    const ssize_t part = ::read(fd, bytes + got, count - got);
    if (part > 0)
      got += static_cast<std::size_t>(part);
    else if (part == 0 || (errno != EAGAIN && errno != EINTR))
      return;
  }
}

// Takes what the front end sent: a new terminal size goes to the program's line, whose
// foreground gets SIGWINCH from it. Gives the signal to pass on, or 0.
int take_control_message(int control, int program_line) {
  unsigned char kind = 0;
  if (control < 0 || ::read(control, &kind, 1) != 1)
    return 0;
  // Tested before the signal range, as kNewSize is no signal number. The bytes 25, 0, 80, 0 that
  // follow it give 25 rows and 80 columns.
  if (kind == kNewSize) {
    unsigned char size[4] = {};
    read_exactly(control, size, sizeof size);
    struct winsize window {};
    window.ws_row = static_cast<unsigned short>(size[0] | size[1] << 8);
    window.ws_col = static_cast<unsigned short>(size[2] | size[3] << 8);
    ::ioctl(program_line, TIOCSWINSZ, &window);
    return 0;
  }
  return kind < NSIG ? kind : 0;
}

// A signal that came before the program started, or 0; sizes are taken on the way.
int pending_signal(int control, int program_line) {
  for (;;) {
    // The zero timeout makes this a check and not a wait. The loop goes on past size messages and
    // stops at the first signal or when nothing is queued.
    pollfd ready = {control, POLLIN, 0};
    if (control < 0 || ::poll(&ready, 1, 0) <= 0)
      return 0;
    if (const int signal = take_control_message(control, program_line))
      return signal;
  }
}

// Gives the program's wait status and meanwhile passes control messages on. A pidfd becomes
// readable when its process ends, so one poll can watch the program and the control line together.
int wait_for_program(pid_t program, int control, int program_line) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
  for (;;) {
    int status = 0;
    // Checked before each poll, so a program that has already ended is noticed without waiting.
    if (::waitpid(program, &status, WNOHANG) == program)
      return status;
    pollfd watched[2] = {{pidfd, POLLIN, 0}, {control, POLLIN, 0}};
    // Without a pidfd, poll skips the negative descriptor and the 20 ms timeout brings the loop
    // back to waitpid. Without a control line only the first entry is polled, and the second keeps
    // its revents of 0.
    const int ready = ::poll(watched, control >= 0 ? 2 : 1, pidfd >= 0 ? -1 : 20);
    if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
      if (const int signal = take_control_message(control, program_line))
        ::kill(program, signal);
    }
  }
}

// What the program left behind must not keep the volume busy.
void unmount(const std::string& mount_point) {
  ::sync();
  // The gentle way comes first. If it fails, perhaps because a background process still has a file
  // open, the kill below reaches every other process, as this one is process 1.
  if (::umount(mount_point.c_str()) == 0)
    return;
  ::kill(-1, SIGKILL);
  // Gives the killed processes time to end and release their files; the loop then reaps those that
  // have.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  if (::umount(mount_point.c_str()) != 0)
    throw ImageRefusal(std::string("cannot unmount drive C: cleanly: ") + std::strerror(errno));
}

std::string run_request(const GuestRequest& request, const Lines& lines) {
  // Done before the wait, because a virtio disk's node cannot appear until its driver is loaded.
  load_modules(request.disk.starts_with("/dev/vd"));
  wait_for_device(request.disk);
  const FatVolumeChoice choice = choose_fat_volume(request.disk, request.image_name);
  const std::string device = volume_device(request, choice);
  // The partition's node may appear later than that of the disk, so it gets a wait of its own.
  wait_for_device(device);
  say(describe_choice(choice, request.image_name));
  // substr(6) drops "C: is ", so the message reads "cannot mount partition 1 of ...".
  if (::mount(device.c_str(), request.mount_point.c_str(), "vfat", 0, kMountOptions) != 0)
    throw ImageRefusal("cannot mount " + describe_choice(choice, request.image_name).substr(6) +
                       ": " + std::strerror(errno) + " (is the volume damaged?)");
  std::string outcome;
  // A signal that arrived during the boot must not be lost: the program is not started, and the
  // outcome reads as if the signal had ended it, such as "signal 2".
  if (const int signal = pending_signal(lines.control.get(), lines.program.get())) {
    outcome = "signal " + std::to_string(signal) + "\n";
  } else {
    const pid_t program = ::fork();
    if (program == 0)
      become_program(request, lines);
    if (program < 0)
      throw ImageRefusal(std::string("cannot start the run: ") + std::strerror(errno));
    outcome = outcome_text(wait_for_program(program, lines.control.get(), lines.program.get()));
  }
  ::tcdrain(lines.program.get());
  ::tcdrain(lines.errors.get());
  // Unmounting before the return means that a failed unmount replaces the program's own outcome by
  // an exception.
  unmount(request.mount_point);
  return outcome;
}

}  // namespace

void run_guest_init() {
  ::mount("proc", "/proc", "proc", 0, nullptr);
  ::mount("dev", "/dev", "devtmpfs", 0, nullptr);
  // dir finds the volume's device, whose sectors hold the label, through sysfs.
  ::mount("sys", "/sys", "sysfs", 0, nullptr);
  const char* request_file = std::getenv(kRequestVariable);
  const std::optional<std::string> bytes =
      request_file != nullptr ? read_file(request_file) : std::nullopt;
  const std::optional<GuestRequest> request = bytes ? decode_request(*bytes) : std::nullopt;
  // Without a request there is neither an error line to write to nor a known outcome file, so the
  // machine just powers off.
  if (!request)
    power_off();
  const Lines lines = open_lines(*request);
  message_fd = lines.errors.get();
  std::string outcome = "exit " + std::to_string(kTrouble) + "\n";
  try {
    // Assigned only when run_request returns, so after a caught exception the outcome is still
    // "exit 2".
    outcome = run_request(*request, lines);
  } catch (const std::exception& failure) {
    say(std::string("ombrelix: ") + failure.what());
  }
  ::tcdrain(lines.errors.get());
  write_outcome(request->outcome_file, outcome);
  power_off();
}

}  // namespace ombrelix::platform::disk_image
