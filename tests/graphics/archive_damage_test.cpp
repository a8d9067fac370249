// Randomly damaged archives: every lookup, extraction and picture decode
// either works, finds nothing, or ends with one of the specified errors.
// (The sanitizer build checks that nothing is read or written out of bounds.)
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/archive_picture.h"
#include "graphics/archives.h"
#include "graphics/bmp.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

namespace fs = std::filesystem;

namespace {

// One sound archive is built with four entries, and each of 400 rounds damages a copy of it,
// writes it to the game folder and sends all four names through lookup, decoding and extraction.
// Successes and errors are counted across the rounds, and the temporary folder is inspected at the
// end. The generator, the engine and its archive state are shared by the rounds, so a round also
// runs on whatever the earlier ones left.
TEST(DamagedArchives, NeverCrashAndFailOnlyWithTheSpecifiedErrors) {
  const std::string bmp =
      MakeBmp24(21, 13, [](int x, int y) { return uint32_t(x * 12) << 16 | uint32_t(y * 19); });
  DibBitmap picture;
  ASSERT_TRUE(LoadBmpMemory(picture, reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
  const auto spb = EncodeSpb(picture);
  const auto lzss = CompressLzss(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
  const std::string good =
      BuildArchiveBytes({{"a.bmp", 1, std::string(spb.begin(), spb.end())},
                         {"b.bmp", 2, std::string(lzss.begin(), lzss.end()), int64_t(bmp.size())},
                         {"c.wav", 0, "RIFF....WAVEfmt "},
                         {"d.txt", 2, std::string(lzss.begin(), lzss.end()), int64_t(bmp.size())}});
  // Each text is the caption, a bar and the first line of the message. The last one arises when
  // damage turns a picture's kind into 0, the uncompressed kind.
  const std::set<std::string> allowed = {
      "エラー|a.bmpが開けませんでした。", "エラー|b.bmpが開けませんでした。",
      "エラー|c.wavが開けませんでした。", "エラー|d.txtが開けませんでした。",
      "エラー|BMPが圧縮されていません"};
  // The fixed seed gives the same damage on every run, so a failure can be repeated.
  std::mt19937 random(2024);
  GameFolder game;
  ScriptHarness harness("*define\ngame\n");
  Engine& engine = *harness.engine;
  engine.life.gameFolder = game.path();
  engine.life.tempFolder = game.path() + "tmp/";
  fs::create_directories(engine.life.tempFolder);
  engine.archives.mode = true;
  engine.archives.plugins = {"plain.pak|orvunarc.dll"};
  int errors = 0, pictures = 0;
  for (int round = 0; round < 400; ++round) {
    std::string damaged = good;
    const int kind = round % 3;
    if (kind == 0) damaged.resize(random() % damaged.size());  // cut anywhere
    // Cut copies get no flips: a cut may leave zero bytes, and the modulo by the size below would
    // then divide by zero.
    const int flips = kind == 0 ? 0 : 1 + int(random() % 8);
    for (int i = 0; i < flips; ++i) {
      // Mostly in the index, where damage is most varied.
      const size_t at = (random() % 2 ? random() % 80 : random()) % damaged.size();
      damaged[at] = char(random());
    }
    game.write("arc.orv", damaged);
    game.write("plain.pak", damaged);
    fs::last_write_time(game.path() + "arc.orv",
                        fs::file_time_type::clock::now() + std::chrono::seconds(round));
    for (const char* name : {"a.bmp", "b.bmp", "c.wav", "d.txt"}) {
      // Decoding and extraction share one try, so an error while decoding skips the extraction of
      // that name for this round.
      try {
        ArchiveEntry entry;
        if (FindArchiveEntry(engine, name, entry) && std::string(name).find(".bmp") != std::string::npos) {
          DibBitmap decoded;
          if (DecodeArchivePicture(engine, entry, decoded)) {
            ++pictures;
            EXPECT_EQ(decoded.pixels.size(), size_t(decoded.stride) * decoded.height);
          }
        }
        std::string path = name;
        if (ReadResource(engine, path)) fs::remove(path);
      } catch (const ScriptError& e) {
        ++errors;
        const std::string got = Utf8(e.caption) + "|" + Utf8(e.message.substr(0, e.message.find('\n')));
        EXPECT_TRUE(allowed.count(got)) << got;
      }
    }
  }
  // The damage must have reached both outcomes for the test to mean something.
  EXPECT_GT(errors, 20);
  EXPECT_GT(pictures, 20);
  // Extracted files are removed in the loop, so a file still here was left by an extraction that
  // did not clean up after itself, for instance on its way to an error.
  for (const auto& entry : fs::directory_iterator(engine.life.tempFolder))
    ADD_FAILURE() << "left behind: " << entry.path();
}

}  // namespace
