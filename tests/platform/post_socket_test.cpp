// The window's socket for started programs, and the orvn-post tool.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/post_socket.h"
#include "platform/process.h"
#include "tests/support/game_fixture.h"

namespace {

// Sends numbers to a PostSocket from inside the process and through the orvn-post tool, then
// drains the socket into a fresh MessageQueue and compares the ids. Whatever arrives must be a
// User message with the number in param. Tests that open a socket call IsolateTestProcess first,
// since the socket's path lies under RuntimeFolder().
std::vector<int32_t> Drain(PostSocket& socket) {
  MessageQueue queue;
  DrainPostSocket(socket, queue);
  std::vector<int32_t> ids;
  Message m;
  while (queue.take(m)) {
    EXPECT_EQ(m.id, MsgId::User);
    ids.push_back(m.param);
  }
  return ids;
}

// Goes round SendPost so that bytes which are no valid number reach the socket too. Each call
// sends one datagram, so neighbouring texts are not joined, and an empty string still arrives as a
// datagram of length 0.
void SendRaw(const std::string& path, const std::string& bytes) {
  int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
}

TEST(PostSocket, DeliversPostedNumbersAsUserMessages) {
  IsolateTestProcess();
  PostSocket socket;
  ASSERT_TRUE(OpenPostSocket(socket));
  EXPECT_EQ(socket.path.rfind(RuntimeFolder() + "/", 0), 0u) << socket.path;
  EXPECT_TRUE(std::filesystem::exists(socket.path));
  std::string error;
  ASSERT_TRUE(SendPost(socket.path, 1034, error)) << error;
  ASSERT_TRUE(SendPost(socket.path, 1044, error)) << error;
  EXPECT_EQ(Drain(socket), (std::vector<int32_t>{1034, 1044}));
  EXPECT_TRUE(Drain(socket).empty());
}

TEST(PostSocket, IgnoresWhatIsNoUserMessage) {
  IsolateTestProcess();
  PostSocket socket;
  ASSERT_TRUE(OpenPostSocket(socket));
  // Only the last text counts: one newline after the number is accepted. Being last, it also shows
  // that the refused datagrams, the empty one among them, do not end the draining.
  for (const char* bytes : {"abc", "12", "1023", "32768", "99999", "1034x", "", "-1034", "1034\n"})
    SendRaw(socket.path, bytes);
  EXPECT_EQ(Drain(socket), (std::vector<int32_t>{1034}));
}

// Ids from 1024 to 32767 come back as they are; the other texts give 0, also those with a plus
// sign or a blank inside.
TEST(PostSocket, ParsesOnlyTheUserRange) {
  struct Case {
    const char* text;
    int32_t id;
  } cases[] = {{"1034", 1034}, {"1044", 1044}, {"1024", 1024}, {"32767", 32767}, {"1023", 0},
               {"32768", 0},   {"0", 0},       {"", 0},         {"10 34", 0},    {"+1034", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParsePostedNumber(c.text, std::strlen(c.text)), c.id) << c.text;
}

TEST(PostSocket, EachEngineGetsItsOwnAndClosingRemovesIt) {
  IsolateTestProcess();
  std::string path;
  {
    PostSocket a, b;
    ASSERT_TRUE(OpenPostSocket(a));
    ASSERT_TRUE(OpenPostSocket(b));
    EXPECT_NE(a.path, b.path);
    // Copied because the socket object ends with the block, and its file must be gone by then.
    path = a.path;
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  std::string error;
  EXPECT_FALSE(SendPost(path, 1034, error));
  EXPECT_FALSE(error.empty());
}

int RunPostTool(const std::string& args, const char* window) {
  if (window)
    setenv("ORVN_WINDOW", window, 1);
  else
    unsetenv("ORVN_WINDOW");
  // args goes through the shell unquoted, so "" starts the tool with no argument at all.
  const int status = std::system((std::string(ORVN_POST_BINARY) + " " + args + " 2>/dev/null").c_str());
  unsetenv("ORVN_WINDOW");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PostTool, PostsToTheWindowNamedInItsEnvironment) {
  IsolateTestProcess();
  PostSocket socket;
  ASSERT_TRUE(OpenPostSocket(socket));
  EXPECT_EQ(RunPostTool("1034", socket.path.c_str()), 0);
  EXPECT_EQ(RunPostTool("1044", socket.path.c_str()), 0);
  EXPECT_EQ(Drain(socket), (std::vector<int32_t>{1034, 1044}));
}

// Status 2 stands for a missing window or an unusable number, and 1 for a good number that could
// not be sent.
TEST(PostTool, RefusesBadUse) {
  IsolateTestProcess();
  PostSocket socket;
  ASSERT_TRUE(OpenPostSocket(socket));
  EXPECT_EQ(RunPostTool("1034", nullptr), 2);
  EXPECT_EQ(RunPostTool("hello", socket.path.c_str()), 2);
  EXPECT_EQ(RunPostTool("5", socket.path.c_str()), 2);
  EXPECT_EQ(RunPostTool("", socket.path.c_str()), 2);
  EXPECT_EQ(RunPostTool("1034", (RuntimeFolder() + "/no-such.sock").c_str()), 1);
  EXPECT_TRUE(Drain(socket).empty());
}

}  // namespace
