// Files whose sizes lie: archive entries that claim far more stored bytes than
// their expanded length can use, and loose pictures of gigabytes. Each is read
// only as far as its format can use, or refused before it is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "../support/memory_limit.h"
#include "graphics/archive_picture.h"
#include "graphics/archives.h"
#include "graphics/bmp.h"
#include "graphics/picture_loader.h"
#include "tools/lzss_encoder.h"
#include "tools/spb_encoder.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kLyingLength = 0x7fffff00;

// Extends the file to 2 GB with a hole, so that a lying length lies inside it.
void GrowSparse(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(2) << 30), 0);
  close(fd);
}

// The archive's index is built with the real lengths, then the stored lengths
// are rewritten to the lie.
std::string WithLyingStoredLength(std::string archive, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const size_t at = archive.find(name + '\0') + name.size() + 1 + 1 + 4;
    for (int i = 0; i < 4; ++i)
      archive[at + i] = char(kLyingLength >> (24 - 8 * i));
  }
  return archive;
}

TEST(LyingSizes, ArchiveEntriesAreReadOnlyAsFarAsTheirCodingCanUse) {
  const std::string bmp =
      MakeBmp24(17, 9, [](int x, int y) { return uint32_t(x * 15) << 8 | uint32_t(y * 27); });
  DibBitmap original;
  ASSERT_TRUE(LoadBmpMemory(original, reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
  const auto spb = EncodeSpb(original);
  const auto lzss = CompressLzss(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
  const std::string text(300, 'z');
  const auto codedText = CompressLzss(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  GameFolder game;
  game.write("arc.orv",
             WithLyingStoredLength(
                 BuildArchiveBytes(
                     {{"a.bmp", 1, std::string(spb.begin(), spb.end())},
                      {"b.bmp", 2, std::string(lzss.begin(), lzss.end()), int64_t(bmp.size())},
                      {"c.txt", 2, std::string(codedText.begin(), codedText.end()), int64_t(text.size())}}),
                 {"a.bmp", "b.bmp", "c.txt"}));
  GrowSparse(game.path() + "arc.orv");
  ScriptHarness harness("*define\ngame\n");
  Engine& engine = *harness.engine;
  engine.life.gameFolder = game.path();
  engine.life.tempFolder = game.path() + "tmp/";
  fs::create_directories(engine.life.tempFolder);
  engine.archives.mode = true;
  // Within 1 GiB of address space: a reader that took the claimed 2 GB fails.
  for (const char* name : {"a.bmp", "b.bmp"}) {
    EXPECT_TRUE(PassesWithinAddressSpace(size_t(1) << 30, [&] {
      ArchiveEntry entry;
      DibBitmap decoded;
      return FindArchiveEntry(engine, name, entry) && entry.storedLength == kLyingLength &&
             DecodeArchivePicture(engine, entry, decoded) && decoded.pixels == original.pixels;
    })) << name;
  }
  std::string extracted = "c.txt";
  ASSERT_TRUE(ReadResource(engine, extracted));
  EXPECT_EQ(fs::file_size(extracted), text.size());
}

TEST(LyingSizes, LoosePicturesAreReadOnlyAsFarAsTheyCanBeUsed) {
  GameFolder game;
  // A JPEG of 2 GB is refused before it is read.
  game.write("huge.jpg", "\xFF\xD8\xFF");
  GrowSparse(game.path() + "huge.jpg");
  DibBitmap picture;
  EXPECT_TRUE(PassesWithinAddressSpace(size_t(1) << 30,
                                       [&] { return !LoadJpegFile(game.path() + "huge.jpg", picture); }));
  // An SPB picture followed by 2 GB of nothing decodes from what it can use.
  const std::string bmp = MakeBmp24(5, 3, [](int x, int y) { return uint32_t(x * 40 + y); });
  DibBitmap original;
  ASSERT_TRUE(LoadBmpMemory(original, reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));
  const auto spb = EncodeSpb(original);
  game.write("tail.spb", std::string(spb.begin(), spb.end()));
  GrowSparse(game.path() + "tail.spb");
  ASSERT_TRUE(DecodeSpbFile(game.path() + "tail.spb", picture));
  EXPECT_EQ(picture.pixels, original.pixels);
}

} // namespace
