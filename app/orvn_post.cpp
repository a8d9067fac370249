// orvn-post: delivers a user message to the engine window that started this
// program (through ORVN_WINDOW). 1034 lets a waiting script continue, 1044
// ends the engine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/post_socket.h"

namespace {

constexpr const char* kUsage =
    "usage: orvn-post ID\n"
    "Posts message ID (1024-32767) to the orvn window named by ORVN_WINDOW.\n"
    "  1034  the script waiting in winexec continues\n"
    "  1044  the engine ends\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const int32_t id = ParsePostedNumber(argv[1], std::strlen(argv[1]));
  if (id == 0) {
    std::fprintf(stderr, "orvn-post: not a message number in 1024-32767: %s\n", argv[1]);
    return 2;
  }
  const char* window = std::getenv("ORVN_WINDOW");
  if (!window || !*window) {
    std::fputs("orvn-post: ORVN_WINDOW is not set (the program was not started by orvn)\n", stderr);
    return 2;
  }
  std::string error;
  if (!SendPost(window, id, error)) {
    std::fprintf(stderr, "orvn-post: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
