/*
 * Makes one private Wine prefix on first demand and runs programs on it. The start changes this
 * process's own environment before the first child is spawned, because every child is given
 * environ. The wineserver holds registry changes in memory and writes them when it ends, so a
 * reader of the .reg files has to wait for that first. The destructor ends Wine before it removes
 * the folder.
 */
#include "support/wine_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <system_error>

extern char** environ;

namespace ombrelix::testing {
namespace {

namespace fs = std::filesystem;

// Destroyed when the program ends, which ends every Wine process of the session.
std::unique_ptr<WineSession>& the_session() {
  static std::unique_ptr<WineSession> session;
  return session;
}

}  // namespace

// One attempt is made per program: a failure is remembered and its reason is handed to each later
// caller. A session that fails to start is destroyed here, which clears away what it had made.
WineSession* WineSession::shared(std::string& why_not) {
  static bool tried = false;
  static std::string reason;
  if (!tried) {
    tried = true;
    std::unique_ptr<WineSession> session(new WineSession);
    if (session->start(reason))
      the_session() = std::move(session);
  }
  why_not = reason;
  return the_session().get();
}

bool WineSession::start(std::string& why_not) {
  std::string pattern = (fs::temp_directory_path() / "ombrelix-wine-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_not = "no temporary folder for the Wine prefix";
    return false;
  }
  folder_ = pattern;
  prefix_ = folder_ / "prefix";
  fs::create_directory(folder_ / "home");
  ::setenv("HOME", (folder_ / "home").c_str(), 1);
  ::setenv("WINEPREFIX", prefix_.c_str(), 1);
  ::setenv("WINEDEBUG", "-all", 1);
  // No Mono or Gecko installer: the prefix is made without asking.
  ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  std::string version;
  if (run({"wine", "--version"}, &version) != 0) {
    why_not = "Wine is not installed (Debian: apt-get install wine64 wine)";
    return false;
  }
  const int booted = run({"wineboot", "-i"});
  // Comes before the check below, since system.reg may not be on disk until the wineserver ends.
  wait_for_registry_files();
  if (booted != 0 || !fs::exists(prefix_ / "system.reg")) {
    why_not = "wineboot -i could not make a prefix with " + version;
    return false;
  }
  if (wine({"reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d", "win98", "/f"}) != 0) {
    why_not = "wine reg add could not set the prefix to win98";
    return false;
  }
  wait_for_registry_files();
  return true;
}

int WineSession::run(const std::vector<std::string>& arguments, std::string* output) const {
  std::vector<char*> argv;
  // The pointers borrow from the argument strings, which outlive the spawn; posix_spawnp takes
  // them as non-const but does not change them.
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2] = {-1, -1};
  if (output != nullptr && ::pipe(pipe_ends) != 0)
    return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = -1;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go first, or the read loop would never see the end
  // of the output. Reading to the end before waitpid keeps a child with much output from blocking
  // on a full pipe.
  if (output != nullptr) {
    ::close(pipe_ends[1]);
    output->clear();
    char buffer[4096];
    for (ssize_t got; spawned == 0 && (got = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
      if (got > 0)
        output->append(buffer, static_cast<std::size_t>(got));
      else if (errno != EINTR)
        break;
    }
    ::close(pipe_ends[0]);
  }
  if (spawned != 0)
    return -1;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1, the same as one that was not spawned.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int WineSession::wine(std::vector<std::string> arguments, std::string* output) const {
  arguments.insert(arguments.begin(), "wine");
  return run(arguments, output);
}

void WineSession::wait_for_registry_files() const {
  run({"wineserver", "-w"});
}

void WineSession::end() const {
  // The first call asks the server to stop, the second returns once it has, so it no longer writes
  // into the prefix.
  run({"wineserver", "-k"});
  run({"wineserver", "-w"});
}

WineSession::~WineSession() {
  if (!prefix_.empty() && fs::exists(prefix_))
    end();
  // Errors go into a code that is dropped, so a failed removal does not throw from the destructor.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

}  // namespace ombrelix::testing
