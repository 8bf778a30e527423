/*
 * Builds the command line of a user-mode Linux kernel and starts it as a child process.
 * start_kernel() prepares the strings before the fork, and the child then arranges its descriptors
 * to match the numbers the console arguments name: 0 to 2 for the standard streams and kControlFd
 * for the control pipe. The caller gets the process id and has to wait for the child itself.
 */
#include "platform/disk_image/user_mode_kernel.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/disk_image/guest_init.h"
#include "platform/disk_image/image_refusal.h"

namespace ombrelix::platform::disk_image {
namespace {

// Enough for the monitor on the largest drive; the kernel maps it from a sparse file.
constexpr const char* kMemory = "mem=256M";
// The virtio device type of a block device.
constexpr const char* kVirtioBlock = ":2";
constexpr const char* kSharedMemory = "/dev/shm";

}  // namespace

// A console value is an input and an output: con1 becomes "fd:0,fd:1" with a terminal and
// "null,fd:1" without one. A raw disk takes precedence over the socket.
std::vector<std::string> kernel_arguments(const KernelBoot& boot) {
  std::vector<std::string> arguments = {
      boot.kernel.string(),
      kMemory,
      "umid=ombrelix",
      "uml_dir=" + (boot.folder / "uml").string(),
      "quiet",
      "rootfstype=hostfs",
      "rootflags=/",
      "rw",
      "init=" + boot.guest_init.string(),
      "con=null",
      "ssl=null",
      "con0=null",
      std::string("con1=") + (boot.input_from_terminal ? "fd:0" : "null") + ",fd:1",
      "con2=null,fd:2",
      "con3=fd:" + std::to_string(kControlFd) + ",null",
      std::string(kRequestVariable) + "=" + boot.request.string()};
  if (!boot.raw_disk.empty())
    arguments.push_back("ubda=" + boot.raw_disk.string());
  else
    arguments.push_back("virtio_uml.device=" + boot.disk_socket.string() + kVirtioBlock);
  return arguments;
}

pid_t start_kernel(const KernelBoot& boot, int control) {
  std::vector<std::string> arguments = kernel_arguments(boot);
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The kernel's memory is a file it unlinks at once; on tmpfs it costs no disk writes.
  const bool shared_memory = ::access(kSharedMemory, W_OK | X_OK) == 0;
  const std::string tmpdir =
      "TMPDIR=" + (shared_memory ? std::string(kSharedMemory) : (boot.folder / "tmp").string());
  const pid_t kernel = ::fork();
  if (kernel < 0)
    throw ImageRefusal(std::string("cannot start the user-mode kernel: ") + std::strerror(errno));
  if (kernel == 0) {
    ::setpgid(0, 0);
    ::putenv(const_cast<char*>(tmpdir.c_str()));
    // open() returns the lowest free number, so going upwards fills each closed standard stream
    // with its own number.
    for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
      if (::fcntl(fd, F_GETFD) < 0)
        ::open("/dev/null", O_RDWR);
    }
    // dup2 onto the same number does nothing and would leave a close-on-exec flag set, so that
    // flag is cleared directly; a real duplicate starts without it.
    if (control == kControlFd)
      ::fcntl(kControlFd, F_SETFD, 0);
    else
      ::dup2(control, kControlFd);
    for (int fd = kControlFd + 1; fd < 1024; ++fd)
      ::close(fd);
    // The signal mask survives both fork and exec, so signals blocked in the caller would stay
    // blocked in the kernel.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  ::setpgid(kernel, kernel);
  return kernel;
}

}  // namespace ombrelix::platform::disk_image
