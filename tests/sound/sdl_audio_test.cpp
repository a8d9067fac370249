// The SDL audio stream: a device pulls the mix on its own thread; without a
// device the silent sink pulls it on the wall clock, reported once.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

void CountFrames(void* context, int16_t* frames, size_t count) {
  for (size_t i = 0; i < count * 2; ++i)
    frames[i] = 0;
  static_cast<std::atomic<uint64_t>*>(context)->fetch_add(count);
}

// Waits (at most 5 s) until frames were pulled, advancing the silent sink meanwhile.
bool SomeFramesPulled(SdlAudio& audio, const std::atomic<uint64_t>& pulled) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (pulled.load() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    AdvanceSilentAudio(audio);
  }
  return pulled.load() > 0;
}

} // namespace

TEST(SdlAudio, AnyDriverOrNoneKeepsPullingTheMix) {
  struct Case {
    const char* driver;
    bool silent;
  };
  // SDL's dummy driver opens a device that plays nowhere; an unknown driver opens none.
  const Case cases[] = {{"dummy", false}, {"orvn-no-such-driver", true}};
  for (const Case& c : cases) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    std::atomic<uint64_t> pulled{0};
    SdlAudio audio;
    testing::internal::CaptureStderr();
    OpenSdlAudio(audio, CountFrames, &pulled);
    OpenSdlAudio(audio, CountFrames, &pulled); // opened again: reported no second time
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(audio.silent, c.silent) << c.driver;
    EXPECT_EQ(audio.device != 0, !c.silent) << c.driver;
    if (c.silent) {
      EXPECT_EQ(err.find("no sound device"), err.rfind("no sound device")) << err;
      EXPECT_NE(err.find("no sound device"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    EXPECT_TRUE(SomeFramesPulled(audio, pulled)) << c.driver;
    CloseSdlAudio(audio);
    const uint64_t after = pulled.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    AdvanceSilentAudio(audio);
    EXPECT_EQ(pulled.load(), after) << c.driver << ": nothing is pulled once closed";
    if (audio.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unsetenv("SDL_AUDIODRIVER");
  }
}
