#pragma once
// The engine's message queue. Backends push input and window events into it;
// the engine's waits take them one at a time. Fixed capacity, no allocation.
#include <array>
#include <cstdint>

enum class MsgId : uint8_t {
  None,
  Paint,        // the window must be repainted from the display surface
  Close,        // the player asked to close the window
  Timer,        // window timer; param = timer id
  MouseMove,    // x, y in game-screen pixels
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
  MouseWheel,   // param = delta (positive: away from the player), multiples of 120
  KeyDown,      // param = key code (see Key)
  KeyUp,
  Char,         // param = character byte (CP932 / ASCII)
  Command,      // menu command; param = menu id
  User,         // message posted by another program; param = message number (1034, 1044)
  IdleQuit,     // headless: no scripted input left while the engine waits
  Terminate,    // the system asked the program to end (SIGTERM, SIGHUP, SIGINT)
};

// Key codes carried by KeyDown/KeyUp. Printable ASCII keys use their upper-case code.
enum Key : int32_t {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyShift = 16,
  kKeyControl = 17,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyF1 = 112,
};

constexpr int32_t kUserMessageContinue = 1034;
constexpr int32_t kUserMessageEnd = 1044;

struct Message {
  MsgId id = MsgId::None;
  int32_t x = 0;
  int32_t y = 0;
  int32_t param = 0;
};

class MessageQueue {
 public:
  static constexpr int kCapacity = 1024;

  // Appends a message; when full, the oldest mouse-move is dropped first,
  // else the new message is dropped (the queue never grows).
  bool post(const Message& m);
  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  // Looks at the oldest message whose id is in [first, last] (None, None = any).
  bool peek(Message& out, MsgId first = MsgId::None, MsgId last = MsgId::None, bool remove = false);
  bool take(Message& out) { return peek(out, MsgId::None, MsgId::None, true); }
  // Removes every message of one kind; returns how many.
  int removeAll(MsgId id);
  void clear() { head_ = count_ = 0; }

 private:
  void eraseAt(int index);
  std::array<Message, kCapacity> ring_{};
  int head_ = 0;
  int count_ = 0;
};
