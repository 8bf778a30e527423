// The program under tmux, a widely used real terminal: no alternate screen, and the final
// screen stays after the program has ended.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/program_in_pty.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::terminal {
namespace {

// Returns what the command wrote to its standard output. The exit status is dropped and a pipe
// that cannot be opened gives an empty string, so callers notice a failure only by the text they
// miss.
std::string output_of(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  std::array<char, 4096> chunk{};
  for (std::size_t count; (count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) {
    output.append(chunk.data(), count);
  }
  ::pclose(pipe);
  return output;
}

// A tmux server of its own, on a private socket and without any user configuration.
class TmuxServer {
 public:
  // The process number in the socket name keeps test processes that run at the same time on
  // separate servers.
  TmuxServer() : socket_("ombrelix-test-" + std::to_string(::getpid())) {}
  ~TmuxServer() { output_of(tmux("kill-server") + " 2>/dev/null"); }

  std::string tmux(const std::string& arguments) const {
    // TMUX is removed from the environment because tmux refuses to start a session inside another,
    // which would break the test when it is itself run under tmux.
    return "env -u TMUX tmux -u -L " + socket_ + " -f /dev/null " + arguments;
  }
  std::string run(const std::string& arguments) const { return output_of(tmux(arguments)); }
  std::string pane() const { return run("capture-pane -p -t smoke"); }

  // Looks at the pane about every 50 ms for up to 20 seconds. The predicate is tried before the
  // clock, so a text that is already there succeeds at once.
  bool wait_for(const std::function<bool(const std::string&)>& shown) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown(pane())) {
      if (std::chrono::steady_clock::now() >= end)
        return false;
      ::poll(nullptr, 0, 50);
    }
    return true;
  }

 private:
  std::string socket_;
};

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(TmuxSmokeTest, NoAlternateScreenAndTheFinalScreenStays) {
  if (::system("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  const TempFolder folder;
  std::filesystem::create_directories(folder.path() / "drive" / "windows" / "system");
  folder.write("drive/windows/win.ini", "[windows]\r\n");
  folder.write("drive/windows/system.ini", "[boot]\r\n");
  // The sleep keeps the shell alive after the program: without it the session would close with the
  // shell, and there would be no pane left to capture. The exit status is echoed first, while $?
  // still belongs to the program.
  const auto script =
      folder.write("run.sh", "cd '" + folder.path().string() + "' && OMBRELIX_DRIVE_C='" +
                                 (folder.path() / "drive").string() + "' LC_ALL=C.UTF-8 '" +
                                 program_path() + "'; echo \"EXITED:$?\"; sleep 60\n");

  const TmuxServer server;
  server.run("new-session -d -x 80 -y 25 -s smoke 'sh " + script.string() + "'");
  // A first run: the title screen, then the disclaimer, where Escape ends the run.
  ASSERT_TRUE(server.wait_for([](const std::string& pane) {
    // An early exit also ends the wait, so a program that fails to start is reported by the next
    // assertion instead of after the full 20 seconds.
    return contains(pane, "PRESS ESCAPE TO QUIT") || contains(pane, "EXITED:");
  })) << server.pane();
  ASSERT_TRUE(contains(server.pane(), "PRESS ESCAPE TO QUIT")) << server.pane();
  EXPECT_EQ(server.run("display -p -t smoke '#{alternate_on}'"), "0\n");
  server.run("send-keys -t smoke Escape");

  ASSERT_TRUE(server.wait_for([](const std::string& pane) { return contains(pane, "EXITED:"); }))
      << server.pane();
  const std::string pane = server.pane();
  EXPECT_TRUE(contains(pane, "EXITED:0")) << pane;
  EXPECT_EQ(server.run("display -p -t smoke '#{alternate_on}'"), "0\n");
  EXPECT_TRUE(contains(pane, "PRESS ANY KEY TO START PROGRAM, PRESS ESCAPE TO QUIT.")) << pane;
}

}  // namespace
}  // namespace ombrelix::platform::terminal
