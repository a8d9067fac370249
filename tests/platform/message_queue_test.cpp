// The engine's message queue: order, filtered peeks, removal and the fixed capacity.
#include <gtest/gtest.h>

#include <vector>

#include "platform/message_queue.h"

namespace {

// Checks a MessageQueue through what comes out of it. Messages mostly differ by the number in
// param, so draining the queue into a list of those numbers shows both what stayed and in which
// order. take removes the oldest message, while peek copies the oldest one in a range of ids and
// removes it only when told to. Two tests fill the queue to kCapacity, where post has to make room
// or refuse.
Message M(MsgId id, int32_t param = 0) { return Message{id, 0, 0, param}; }

std::vector<int32_t> DrainParams(MessageQueue& q) {
  std::vector<int32_t> out;
  Message m;
  while (q.take(m)) out.push_back(m.param);
  return out;
}

TEST(MessageQueue, TakesMessagesInTheOrderPosted) {
  MessageQueue q;
  EXPECT_TRUE(q.empty());
  q.post(Message{MsgId::MouseMove, 3, 4, 0});
  q.post(M(MsgId::LButtonDown, 1));
  q.post(M(MsgId::KeyDown, kKeySpace));
  EXPECT_EQ(q.size(), 3);
  Message m;
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.id, MsgId::MouseMove);
  EXPECT_EQ(m.x, 3);
  EXPECT_EQ(m.y, 4);
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.id, MsgId::LButtonDown);
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.param, kKeySpace);
  EXPECT_FALSE(q.take(m));
  EXPECT_TRUE(q.empty());
}

TEST(MessageQueue, PeekWithAFilterFindsTheOldestMatchAndLeavesTheRest) {
  MessageQueue q;
  q.post(M(MsgId::Timer, 1));
  q.post(M(MsgId::KeyDown, 10));
  q.post(M(MsgId::LButtonDown, 11));
  q.post(M(MsgId::KeyDown, 12));
  Message m;
  // Without removal the queue is unchanged.
  ASSERT_TRUE(q.peek(m, MsgId::KeyDown, MsgId::KeyDown));
  EXPECT_EQ(m.param, 10);
  EXPECT_EQ(q.size(), 4);
  // A range of ids: mouse buttons through key messages.
  ASSERT_TRUE(q.peek(m, MsgId::LButtonDown, MsgId::KeyUp));
  // Age decides, not the id: KeyDown 10 was posted before LButtonDown 11, and both are in the
  // range.
  EXPECT_EQ(m.id, MsgId::KeyDown);
  EXPECT_EQ(m.param, 10);
  // Removing the match out of the middle keeps the others in order.
  ASSERT_TRUE(q.peek(m, MsgId::LButtonDown, MsgId::LButtonDown, true));
  EXPECT_EQ(m.param, 11);
  EXPECT_FALSE(q.peek(m, MsgId::LButtonDown, MsgId::LButtonDown));
  EXPECT_FALSE(q.peek(m, MsgId::Close, MsgId::Close));
  EXPECT_EQ(DrainParams(q), (std::vector<int32_t>{1, 10, 12}));
}

TEST(MessageQueue, RemoveAllTakesOutOneKindOnly) {
  MessageQueue q;
  // Odd numbers become mouse moves, so 1, 3 and 5 go and 0, 2 and 4 stay.
  for (int i = 0; i < 6; ++i) q.post(M(i % 2 ? MsgId::MouseMove : MsgId::Char, i));
  EXPECT_EQ(q.removeAll(MsgId::MouseMove), 3);
  EXPECT_EQ(q.removeAll(MsgId::MouseMove), 0);
  EXPECT_EQ(DrainParams(q), (std::vector<int32_t>{0, 2, 4}));
}

TEST(MessageQueue, KeepsOrderAcrossTheEndOfItsRing) {
  MessageQueue q;
  // Move the start of the ring near its end, then fill past it.
  for (int i = 0; i < MessageQueue::kCapacity - 2; ++i) q.post(M(MsgId::Char, i));
  Message m;
  while (q.take(m)) {
  }
  // With the start two slots before the end, these six fill the last two slots and wrap into the
  // first four. Number 3 lies in the wrapped part, so taking it out must close the gap there
  // without disturbing the order.
  for (int i = 0; i < 6; ++i) q.post(M(i == 3 ? MsgId::KeyDown : MsgId::Char, i));
  ASSERT_TRUE(q.peek(m, MsgId::KeyDown, MsgId::KeyDown, true));
  EXPECT_EQ(m.param, 3);
  EXPECT_EQ(DrainParams(q), (std::vector<int32_t>{0, 1, 2, 4, 5}));
}

TEST(MessageQueue, AFullQueueDropsTheOldestMouseMoveFirst) {
  MessageQueue q;
  q.post(M(MsgId::LButtonDown, -1));
  q.post(M(MsgId::MouseMove, -2));
  // Starts at 2 because two messages are already in; the queue is then exactly full.
  for (int i = 2; i < MessageQueue::kCapacity; ++i) q.post(M(MsgId::Char, i));
  ASSERT_EQ(q.size(), MessageQueue::kCapacity);
  // The click is kept; the mouse move makes room.
  EXPECT_TRUE(q.post(M(MsgId::Close, 9999)));
  // The post succeeded, yet the size is the same: one message went out and one came in.
  EXPECT_EQ(q.size(), MessageQueue::kCapacity);
  Message m;
  EXPECT_FALSE(q.peek(m, MsgId::MouseMove, MsgId::MouseMove));
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.id, MsgId::LButtonDown);
  ASSERT_TRUE(q.peek(m, MsgId::Close, MsgId::Close));
  EXPECT_EQ(m.param, 9999);
}

TEST(MessageQueue, AFullQueueWithoutMouseMovesRefusesTheNewMessage) {
  MessageQueue q;
  for (int i = 0; i < MessageQueue::kCapacity; ++i) q.post(M(MsgId::Char, i));
  EXPECT_FALSE(q.post(M(MsgId::Close)));
  EXPECT_EQ(q.size(), MessageQueue::kCapacity);
  Message m;
  EXPECT_FALSE(q.peek(m, MsgId::Close, MsgId::Close));
  // The oldest message is still the first one posted, so a refused post overwrites nothing.
  ASSERT_TRUE(q.take(m));
  EXPECT_EQ(m.param, 0);
  // One taken, one fits again.
  EXPECT_TRUE(q.post(M(MsgId::Close)));
}

// A wait that takes one message a step (an effect) must not fall behind the
// window's own messages: repaints and timer ticks are pending once, so that a
// command posted after any number of them is the next but few. Moves and
// clicks are all kept, in order.
TEST(MessageQueue, RepaintsAndTicksArePendingOnce) {
  MessageQueue q;
  for (int i = 0; i < 500; ++i) {
    q.post(M(MsgId::Timer, 1));
    q.post(M(MsgId::Paint));
  }
  q.post(M(MsgId::Timer, 2)); // another timer's tick is its own
  q.post(Message{MsgId::MouseMove, 1, 1, 0});
  q.post(Message{MsgId::MouseMove, 2, 2, 0});
  q.post(M(MsgId::LButtonUp));
  q.post(M(MsgId::Command, 40005));
  Message m;
  std::vector<MsgId> ids;
  while (q.take(m))
    ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<MsgId>{MsgId::Timer, MsgId::Paint, MsgId::Timer, MsgId::MouseMove, MsgId::MouseMove,
                                     MsgId::LButtonUp, MsgId::Command}));
  // Once taken, the next tick queues again.
  q.post(M(MsgId::Timer, 1));
  q.post(M(MsgId::Paint));
  EXPECT_EQ(q.size(), 2);
}

TEST(MessageQueue, ClearEmptiesIt) {
  MessageQueue q;
  q.post(M(MsgId::Paint));
  q.post(M(MsgId::Char));
  q.clear();
  EXPECT_TRUE(q.empty());
  Message m;
  EXPECT_FALSE(q.take(m));
}

}  // namespace
