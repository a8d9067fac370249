#pragma once
// The window's address for the programs the engine starts: a local datagram
// socket in the runtime folder. A program finds it in ORVN_WINDOW and posts a
// user message (such as 1034, continue, or 1044, end) with orvn-post.
#include <cstdint>
#include <string>

#include "platform/message_queue.h"

// User message numbers a program may post (the user-message range).
constexpr int32_t kFirstUserMessage = 1024;
constexpr int32_t kLastUserMessage = 0x7FFF;

struct PostSocket {
  int fd = -1;
  std::string path;  // the socket file; removed when closed
  PostSocket() = default;
  PostSocket(const PostSocket&) = delete;
  PostSocket& operator=(const PostSocket&) = delete;
  ~PostSocket();
  bool open() const { return fd >= 0; }
};

// Binds a new socket in the runtime folder; false when none can be made.
bool OpenPostSocket(PostSocket& socket);
void ClosePostSocket(PostSocket& socket);
// Moves the messages posted so far into the queue as User messages (param = number).
void DrainPostSocket(PostSocket& socket, MessageQueue& queue);
// Waits up to ms milliseconds of real time for a message to arrive.
void WaitForPost(const PostSocket& socket, int ms);
// Sends message number id to the socket at path. On failure returns false with error set.
bool SendPost(const std::string& path, int32_t id, std::string& error);
// The message number of a datagram or command-line argument, or 0 when it is not one.
int32_t ParsePostedNumber(const char* text, size_t size);
