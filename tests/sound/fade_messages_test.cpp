// The music's fades wait on the wait core: the window's messages are handled
// while the CD track or the streamed music fades out, not after the fade.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "tests/sound/wav_bytes.h"
#include "tests/support/game_fixture.h"

namespace {

// A close request half a second into a 5 s fade ends the run there: the box
// is answered, the window closes and the fade stops with it.
TEST(FadeMessages, ACloseRequestIsHandledDuringALongFade) {
  struct Case {
    const char* what;
    const char* define;
    const char* play;
  };
  const Case cases[] = {
      {"CD track", "cdfadeout 5000", "play \"*1\""},
      {"streamed music", "mp3fadeout 5000", "bgm \"m.wav\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder game;
    game.write("cd/track01.wav", TestSoundWav(44100 * 10));
    game.write("m.wav", TestSoundWav(44100 * 10));
    game.script(std::string("*define\n") + c.define + "\ngame\n*start\nclick\nresettimer\n" + c.play +
                "\nwait 1000\ngettimer %1\nstop\nmov %0,1\nend\n");
    // Times from the click on: the fade begins at 1000 ms, the close request comes at 1500.
    const InProcessRun run = RunInProcess(game, "wait click 0 0\n+1500 close\n");
    EXPECT_EQ(run.reason, EndReason::Closed);
    ASSERT_EQ(run.boxes().size(), 1u) << "the close request's box";
    EXPECT_EQ(run.engine->vars.numbers[0], 0) << "the script did not go on after the fade";
    const int32_t fadeBegan = run.engine->vars.numbers[1];
    ASSERT_GE(fadeBegan, 1000);
    ASSERT_LT(fadeBegan, 1500) << "the close request comes during the fade";
    const uint32_t ended = run.engine->platform.now() - run.engine->scriptTimer.base;
    EXPECT_GE(ended, 1400u);
    EXPECT_LT(ended, 2000u) << "the close was handled during the fade, not after it";
  }
}

} // namespace
