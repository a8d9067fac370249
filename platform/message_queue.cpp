#include "platform/message_queue.h"

namespace {
bool InRange(MsgId id, MsgId first, MsgId last) {
  if (first == MsgId::None && last == MsgId::None) return true;
  return id >= first && id <= last;
}
}  // namespace

bool MessageQueue::post(const Message& m) {
  // As a window system does: a repaint or a tick of a timer already pending is
  // not queued twice, so that a wait taking one message at a time (an effect's
  // steps, slower than the timer) never falls behind them and a menu command
  // or a click waits behind none of them. (Moves stay one by one: each may
  // light another item and play its voice.)
  if (m.id == MsgId::Paint || m.id == MsgId::Timer) {
    for (int i = 0; i < count_; ++i) {
      const Message& queued = ring_[(head_ + i) % kCapacity];
      if (queued.id == m.id && queued.param == m.param) return true;
    }
  }
  if (count_ == kCapacity) {
    int moveAt = -1;
    for (int i = 0; i < count_; ++i) {
      if (ring_[(head_ + i) % kCapacity].id == MsgId::MouseMove) {
        moveAt = i;
        break;
      }
    }
    if (moveAt < 0) return false;
    eraseAt(moveAt);
  }
  ring_[(head_ + count_) % kCapacity] = m;
  ++count_;
  return true;
}

bool MessageQueue::peek(Message& out, MsgId first, MsgId last, bool remove) {
  for (int i = 0; i < count_; ++i) {
    const Message& m = ring_[(head_ + i) % kCapacity];
    if (!InRange(m.id, first, last)) continue;
    out = m;
    // The copy to out comes first because m refers to a ring slot, which eraseAt may overwrite.
    if (remove) eraseAt(i);
    return true;
  }
  return false;
}

int MessageQueue::removeAll(MsgId id) {
  int removed = 0;
  for (int i = 0; i < count_;) {
    if (ring_[(head_ + i) % kCapacity].id == id) {
      // The next message slides into index i, so i must not advance or adjacent matches would be
      // missed.
      eraseAt(i);
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

void MessageQueue::eraseAt(int index) {
  // Dropping the oldest moves only head_ (1023 wraps to 0); elsewhere the later messages shift
  // down in order.
  if (index == 0) {
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return;
  }
  for (int i = index; i + 1 < count_; ++i)
    ring_[(head_ + i) % kCapacity] = ring_[(head_ + i + 1) % kCapacity];
  --count_;
}
