/*
 * Runs a QEMU storage daemon as a child process and holds it until it is stopped. The constructor
 * forks the daemon, then polls for one of two events: the child's exit, which becomes a refusal,
 * or a connection accepted on its socket, which means ready. The daemon's output goes to a log in
 * the given folder, and the log supplies the refusal's reason. The process id is the state shared
 * with stop(): it is positive only while there is a child left to reap, so stop() may run again
 * from the destructor without harm.
 */
#include "platform/disk_image/storage_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/disk_image/host_programs.h"
#include "platform/disk_image/image_refusal.h"
#include "platform/unique_fd.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;

constexpr auto kReadyWait = std::chrono::seconds(10);
constexpr auto kStopWait = std::chrono::seconds(10);

// QEMU's option syntax doubles a comma that belongs to a value.
std::string option_value(const std::string& text) {
  // "/disks/a,b.img" becomes "/disks/a,,b.img"; with a single comma QEMU would take "b.img" for
  // the next option.
  std::string value;
  for (const char c : text) {
    value.push_back(c);
    if (c == ',')
      value.push_back(',');
  }
  return value;
}

bool accepts_connections(const fs::path& socket_path) {
  // Connecting is the test, not the socket file's existence: the file appears at bind, before the
  // daemon listens.
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket_path.string();
  // The path must leave room for its terminating zero, which the copy below includes.
  if (!fd.is_open() || path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The daemon's last words, one line, for the refusal.
std::string last_line_of(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    // Empty lines are skipped so that a blank one at the end does not hide the reason; an
    // unreadable log gives an empty text.
    if (!line.empty())
      last = line;
  }
  return last;
}

}  // namespace

StorageDaemon::StorageDaemon(const fs::path& image, std::string_view image_name, ImageFormat format,
                             const fs::path& folder)
    : socket_(folder / "disk.sock") {
  const fs::path program = program_in_path(kDaemonProgram);
  if (program.empty())
    throw ImageRefusal(std::string(kDaemonProgram) + " is missing, which reads " +
                       std::string(format_name(format)) + " images (install the Debian package " +
                       std::string(kDaemonPackage) + ")");
  const fs::path log = folder / "daemon.log";
  // The block nodes form a chain: "file" opens the host file, "disk" reads the image format on top
  // of it, and the export offers "disk" on the socket.
  std::vector<std::string> arguments = {
      program.string(),
      "--blockdev",
      "driver=file,node-name=file,filename=" + option_value(fs::absolute(image).string()),
      "--blockdev",
      "driver=" + std::string(qemu_driver_of(format)) + ",node-name=disk,file=file",
      "--export",
      "type=vhost-user-blk,id=disk,node-name=disk,writable=on,addr.type=unix,addr.path=" +
          option_value(socket_.string())};
  pid_ = ::fork();
  if (pid_ < 0)
    throw ImageRefusal(std::string("cannot start ") + std::string(kDaemonProgram) + ": " +
                       std::strerror(errno));
  if (pid_ == 0) {
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    // The pointers lead into `arguments`, which must stay unchanged until execv takes over.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv fails. Leaving this way skips the exit handlers and stream buffers
    // copied from the parent, which sees the exit in its waitpid below.
    std::_Exit(127);
  }
  ::setpgid(pid_, pid_);
  const auto deadline = std::chrono::steady_clock::now() + kReadyWait;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is reaped here, so its id may be given to another process and must not be
      // signalled later.
      pid_ = -1;
      throw ImageRefusal(std::string(kDaemonProgram) + " will not serve " +
                         std::string(image_name) + ": " + last_line_of(log));
    }
    if (accepts_connections(socket_))
      return;
    if (std::chrono::steady_clock::now() > deadline) {
      // A constructor that throws gets no destructor call, so the daemon has to be ended here.
      stop();
      throw ImageRefusal(std::string(kDaemonProgram) + " did not get ready to serve " +
                         std::string(image_name));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

StorageDaemon::~StorageDaemon() {
  stop();
}

void StorageDaemon::stop() {
  if (pid_ <= 0)
    return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  int status = 0;
  // Zero means still running; the child's id or an error ends the loop. Past the deadline the
  // whole process group is killed, and the blocking wait then reaps the daemon.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = -1;
}

}  // namespace ombrelix::platform::disk_image
