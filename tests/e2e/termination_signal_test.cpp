// The orvn program asked to end by the system (SIGTERM at a logout, SIGHUP
// when its terminal closes, SIGINT for Ctrl+C) while the game waits: it ends
// as a closed window does, with the player's files and the dump written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game keeps global variables, read marks and a label log, and says when
// it has reached its click wait by making ready.txt.
constexpr const char* kWaitingGame = "*define\nglobalon\nkidokuskip\nlabellog\ngame\n*start\nmov %200,7\n"
                                     "mov %3,4\ngoto *waiting\n*waiting\nfilecreate \"ready.txt\"\nあ@\nend\n";

// Starts orvn with args, standard error into errPath; the process id.
pid_t StartProgram(const std::vector<std::string>& args, const std::string& errPath) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    std::vector<std::string> copies = args;
    std::string binary = ORVN_BINARY;
    std::vector<char*> argv{binary.data()};
    for (std::string& a : copies)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Polls until done() is true; false after 30 s.
template <typename F> bool Eventually(const F& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The wait status of the process once it ended; -1 when it did not end in
// time (it is then killed).
int AwaitEnd(pid_t pid) {
  int status = -1;
  if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return status;
}

TEST(TerminationSignal, AHeadlessRunEndsAsClosedWithThePlayersFilesWritten) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    IsolateTestProcess();
    GameFolder game;
    game.script(kWaitingGame);
    // On the wall clock, so that the click wait is still there when the signal comes.
    const pid_t pid = StartProgram({"--headless", "--realtime", "--dump", game.path() + "dump.txt", game.path()},
                                   game.path() + "err.txt");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Eventually([&] { return game.exists("ready.txt"); })) << game.read("err.txt");
    kill(pid, signal);
    const int status = AwaitEnd(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << game.read("err.txt");
    EXPECT_EQ(game.read("dump.txt"), "%3=4\n%200=7\nend=signal\n");
    // The player's files are complete: the global variable, a read mark, the label passed.
    const std::string globals = game.read("gloval.sav");
    ASSERT_GE(globals.size(), 4u);
    EXPECT_EQ(globals.substr(0, 4), std::string("\x07\0\0\0", 4));
    const std::string marks = game.read("kidoku.dat");
    EXPECT_NE(marks.find_first_not_of('\0'), std::string::npos) << "no read mark written";
    EXPECT_NE(game.read("Orvnllog.dat").find('"'), std::string::npos);
    EXPECT_TRUE(game.exists("envdata"));
  }
}

} // namespace
