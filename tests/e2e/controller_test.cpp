// A game controller plays without mouse or keyboard: SDL's virtual controller
// drives the SDL backend (on SDL's dummy video driver, no display needed) and
// the messages it turns into are what a mouse and Ctrl would give.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "tests/support/game_fixture.h"

namespace {

struct VirtualControllerRig {
  std::unique_ptr<SdlPlatform> platform;
  MessageQueue queue;
  SDL_Joystick* joystick = nullptr;
  std::vector<Message> seen;

  VirtualControllerRig() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy driver's window never has the focus, without which SDL holds controller events back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    platform = std::make_unique<SdlPlatform>(SdlOptions{1, nullptr});
    if (!platform->ok()) return;
    platform->createWindow(640, 480);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "orvn test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) return;
    joystick = SDL_JoystickOpen(device);
    pump();
  }
  ~VirtualControllerRig() {
    if (joystick) SDL_JoystickClose(joystick);
  }
  void pump() {
    for (int i = 0; i < 3; ++i) {
      SDL_JoystickUpdate();
      platform->pollEvents(queue);
      Message m;
      while (queue.take(m))
        if (m.id != MsgId::Paint) seen.push_back(m);
    }
  }
  std::vector<Message> press(SDL_GameControllerButton button, bool down) {
    seen.clear();
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    pump();
    return seen;
  }
  std::vector<Message> tap(SDL_GameControllerButton button) {
    std::vector<Message> got = press(button, true);
    for (const Message& m : press(button, false))
      got.push_back(m);
    return got;
  }
  std::vector<Message> stick(int16_t x, int16_t y) {
    seen.clear();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, y);
    pump();
    return seen;
  }
};

bool Has(const std::vector<Message>& messages, MsgId id, int x, int y, int32_t param = 0) {
  for (const Message& m : messages)
    if (m.id == id && m.x == x && m.y == y && m.param == param) return true;
  return false;
}

// The last pointer move among the messages, or (-1, -1).
std::pair<int, int> LastMove(const std::vector<Message>& messages) {
  std::pair<int, int> at{-1, -1};
  for (const Message& m : messages)
    if (m.id == MsgId::MouseMove) at = {m.x, m.y};
  return at;
}

TEST(GameController, ButtonsAreClicksCtrlAndPageUp) {
  VirtualControllerRig rig;
  ASSERT_TRUE(rig.platform->ok()) << SDL_GetError();
  ASSERT_NE(rig.joystick, nullptr) << SDL_GetError();
  // The pointer at a place of its own: the d-pad puts it on the only target's centre.
  const PixelRect target{100, 200, 40, 20};
  rig.platform->setPointerTargets(&target, 1);
  EXPECT_EQ(LastMove(rig.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN)), std::make_pair(120, 210));

  std::vector<Message> a = rig.press(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(Has(a, MsgId::LButtonDown, 120, 210)) << a.size();
  EXPECT_TRUE(rig.platform->keyDown(Platform::kMouseLeft));
  EXPECT_TRUE(Has(rig.press(SDL_CONTROLLER_BUTTON_A, false), MsgId::LButtonUp, 120, 210));
  EXPECT_FALSE(rig.platform->keyDown(Platform::kMouseLeft));

  const std::vector<Message> b = rig.tap(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(Has(b, MsgId::RButtonDown, 120, 210));
  EXPECT_TRUE(Has(b, MsgId::RButtonUp, 120, 210));

  // The right shoulder held is Ctrl held: the skip key's live state and its key messages.
  EXPECT_TRUE(
      Has(rig.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), MsgId::KeyDown, 120, 210, kKeyControl));
  EXPECT_TRUE(rig.platform->keyDown(kKeyControl));
  EXPECT_TRUE(
      Has(rig.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), MsgId::KeyUp, 120, 210, kKeyControl));
  EXPECT_FALSE(rig.platform->keyDown(kKeyControl));

  // The left shoulder is Page Up: a page back where the player waits.
  const std::vector<Message> back = rig.tap(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_TRUE(Has(back, MsgId::KeyDown, 120, 210, kKeyPageUp));
  EXPECT_TRUE(Has(back, MsgId::KeyUp, 120, 210, kKeyPageUp));
}

TEST(GameController, TheDpadAndStickStepThroughTargetsInReadingOrder) {
  VirtualControllerRig rig;
  ASSERT_TRUE(rig.platform->ok()) << SDL_GetError();
  ASSERT_NE(rig.joystick, nullptr) << SDL_GetError();
  // Given out of order: two on one row, one above them.
  const PixelRect targets[] = {{400, 300, 100, 40}, {100, 300, 100, 40}, {250, 100, 100, 40}};
  rig.platform->setPointerTargets(targets, 3);
  const std::pair<int, int> top{300, 120}, left{150, 320}, right{450, 320};
  EXPECT_EQ(LastMove(rig.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN)), top);
  EXPECT_EQ(LastMove(rig.tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)), left);
  EXPECT_EQ(LastMove(rig.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN)), right);
  EXPECT_EQ(LastMove(rig.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN)), top) << "wraps round";
  EXPECT_EQ(LastMove(rig.tap(SDL_CONTROLLER_BUTTON_DPAD_UP)), right);

  // The stick steps once per push, and again only after it came back to rest.
  EXPECT_EQ(LastMove(rig.stick(0, -30000)), left);
  EXPECT_EQ(LastMove(rig.stick(0, -32000)), std::make_pair(-1, -1));
  rig.stick(0, 0);
  EXPECT_EQ(LastMove(rig.stick(0, -30000)), top);
  rig.stick(0, 0);
}

TEST(GameController, WithoutTargetsTheStickGlidesThePointer) {
  VirtualControllerRig rig;
  ASSERT_TRUE(rig.platform->ok()) << SDL_GetError();
  ASSERT_NE(rig.joystick, nullptr) << SDL_GetError();
  const PixelRect target{300, 200, 40, 40};
  rig.platform->setPointerTargets(&target, 1);
  rig.tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // the pointer at (320, 220)
  rig.platform->setPointerTargets(nullptr, 0);
  rig.stick(32767, 0);
  std::pair<int, int> last{320, 220};
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rig.seen.clear();
    rig.pump();
    const auto moved = LastMove(rig.seen);
    if (moved.first >= 0) {
      EXPECT_GE(moved.first, last.first);
      EXPECT_EQ(moved.second, 220);
      last = moved;
    }
  }
  rig.stick(0, 0);
  // About 480 game pixels a second at full deflection: well on its way, not across the screen.
  EXPECT_GT(last.first, 320 + 40);
  EXPECT_LT(last.first, 320 + 300);
  int x = 0, y = 0;
  rig.platform->cursorPosition(x, y);
  EXPECT_EQ(x, last.first);
}

} // namespace
