// The exact bytes of the persistent files, pinned by hand-built fixtures, and
// their round trips: "gloval.sav", the scrambled logs and "envdata".
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/engine.h"
#include "persist/env_data.h"
#include "persist/global_variables.h"
#include "persist/log_files.h"
#include "tests/support/game_fixture.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values)
    s.push_back(static_cast<char>(v));
  return s;
}

std::string Int32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return Bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

std::string Unset() { return std::string(5, '\0'); } // number 0 and the empty string

NameLog LogOf(std::initializer_list<const char*> names) {
  NameLog log;
  for (const char* name : names)
    AddToList(log, name);
  return log;
}

// Variables 200 and 4095 set, the others not: 3896 records of number and string.
TEST(GlobalVariablesFile, HoldsEachGlobalVariableAsNumberThenString) {
  auto vars = std::make_unique<Variables>();
  vars->numbers[199] = 9; // local: not in the file
  vars->strings[199] = "l";
  vars->numbers[200] = 0x01020304;
  vars->strings[200] = "ab";
  vars->numbers[4095] = -2;
  vars->strings[4095] = Sjis("え");
  std::string expected = Bytes({4, 3, 2, 1}) + "ab" + Bytes({0});
  for (int n = 201; n < 4095; ++n)
    expected += Unset();
  expected += Int32(-2) + Sjis("え") + Bytes({0});
  EXPECT_EQ(GlobalVariablesImage(*vars), expected);

  auto back = std::make_unique<Variables>();
  back->numbers[300] = 5; // replaced: the file has it unset
  back->strings[300] = "old";
  back->numbers[100] = 7; // locals are left alone
  ApplyGlobalVariablesImage(*back, expected);
  EXPECT_EQ(back->numbers[200], 0x01020304);
  EXPECT_EQ(back->strings[200], "ab");
  EXPECT_EQ(back->numbers[4095], -2);
  EXPECT_EQ(back->strings[4095], Sjis("え"));
  EXPECT_EQ(back->numbers[300], 0);
  EXPECT_EQ(back->strings[300], "");
  EXPECT_EQ(back->numbers[100], 7);
}

// A string holding a NUL would move every later variable: it is written up to its NUL.
TEST(GlobalVariablesFile, AStringWithANulKeepsTheLaterVariablesInPlace) {
  auto vars = std::make_unique<Variables>();
  vars->strings[200] = std::string("ab\0cd", 5);
  vars->numbers[201] = 77;
  auto back = std::make_unique<Variables>();
  ApplyGlobalVariablesImage(*back, GlobalVariablesImage(*vars));
  EXPECT_EQ(back->strings[200], "ab");
  EXPECT_EQ(back->numbers[201], 77);
}

TEST(GlobalVariablesFile, LongStringsAreKeptWhole) {
  // More than the 100,000 bytes a fixed image buffer would hold.
  auto vars = std::make_unique<Variables>();
  for (int n = 200; n < 300; ++n)
    vars->strings[n] = std::string(2000, static_cast<char>('a' + n % 26));
  vars->numbers[4095] = 42;
  auto back = std::make_unique<Variables>();
  ApplyGlobalVariablesImage(*back, GlobalVariablesImage(*vars));
  for (int n = 200; n < 300; ++n)
    ASSERT_EQ(back->strings[n], vars->strings[n]) << n;
  EXPECT_EQ(back->numbers[4095], 42);
}

TEST(LogFile, IsTheCountThenEachEntryScrambledBetweenQuotes) {
  // 'A' ^ 0x84 = 0xC5, '\\' ^ 0x84 = 0xD8, '.' ^ 0x84 = 0xAA.
  const NameLog log = LogOf({"a", "b/c.x"});
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A", "B\\C.X"}));
  const std::string expected =
      "2\n\"" + Bytes({0xC5}) + "\"\"" + Bytes({0xC6, 0xD8, 0xC7, 0xAA, 0xDC}) + "\"";
  EXPECT_EQ(LogFileImage(log), expected);
  EXPECT_EQ(LogFileImage(NameLog{}), "0\n");

  NameLog back;
  ReadLogFileImage(expected, back);
  EXPECT_EQ(back.entries, log.entries);
  EXPECT_TRUE(IsInList(back, "B/c.x"));
}

// Bytes whose scramble is a double quote (0xA6: "ｦ", and the second byte of
// "え") inside entries come back whole.
TEST(LogFile, EntriesWithBytesScrambledIntoQuotesComeBack) {
  const std::vector<std::string> names = {Sjis("え.BMP"), Sjis("ｦ.BMP"), Sjis("CG\\まえ\\ええ.JPG"), "PLAIN"};
  NameLog log;
  for (const std::string& name : names)
    AddToList(log, name);
  const std::string image = LogFileImage(log);
  ASSERT_NE(image.find("\"\x06\"", 0), std::string::npos); // the quote really is in the file
  NameLog back;
  ReadLogFileImage(image, back);
  EXPECT_EQ(back.entries, log.entries);
}

// Random names round trip, 0xA6 anywhere except where the format cannot tell
// it from the end of an entry: as the last byte, or twice in a row.
TEST(LogFile, RandomEntriesRoundTrip) {
  std::mt19937 random(99);
  for (int round = 0; round < 500; ++round) {
    NameLog log;
    const size_t count = random() % 8;
    for (size_t i = 0; i < count; ++i) {
      std::string name;
      const size_t length = 1 + random() % 40;
      for (size_t k = 0; k < length; ++k) {
        const uint32_t pick = random() % 4;
        char c = pick == 0 ? static_cast<char>(0xA6) : static_cast<char>(1 + random() % 255);
        if (c == static_cast<char>(0x84)) c = 'x'; // its scramble is a NUL, which ends a name
        if (c == static_cast<char>(0xA6) && (k + 1 == length || (!name.empty() && name.back() == c))) c = 'y';
        name.push_back(c);
      }
      AddToList(log, name);
    }
    NameLog back;
    ReadLogFileImage(LogFileImage(log), back);
    ASSERT_EQ(back.entries, log.entries) << round;
  }
}

// Loaded entries go after those already logged, none twice.
TEST(LogFile, ReadingAddsToTheEntriesInMemory) {
  NameLog log = LogOf({"define", "start"});
  ReadLogFileImage(LogFileImage(LogOf({"start", "end"})), log);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"DEFINE", "START", "END"}));
}

TEST(EnvDataFile, HoldsTheElevenFieldsInOrder) {
  EnvData data;
  data.fullScreen = 1;
  data.soundOn = 0;
  data.menuSpeed = 2;
  data.pageMode = 1;
  data.font = Sjis("ＭＳ 明朝");
  data.cdOn = 0;
  data.cdDrive = "e:";
  data.voiceVolume = 10;
  data.seVolume = 20;
  data.bgmVolume = 100;
  data.skipStopsAtUnread = 0;
  const std::string expected = Int32(1) + Int32(0) + Int32(2) + Int32(1) + Sjis("ＭＳ 明朝") + Bytes({0}) +
                               Int32(0) + "e:" + Bytes({0}) + Int32(10) + Int32(20) + Int32(100) + Int32(0);
  EXPECT_EQ(EnvDataImage(data), expected);

  const EnvData back = ParseEnvData(expected);
  EXPECT_EQ(EnvDataImage(back), expected);
  EXPECT_EQ(back.font, data.font);
  EXPECT_EQ(back.cdDrive, "e:");
  EXPECT_EQ(back.bgmVolume, 100);
}

// What the engine writes is what its menu and settings hold.
TEST(EnvDataFile, TakesTheEnginesSettings) {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  auto engine = std::make_unique<Engine>(platform);
  engine->window.displayMode = 1;
  engine->soundSettings.soundOn = false;
  engine->soundSettings.cdOn = true;
  engine->soundSettings.cdDrive = "d:";
  engine->textSettings.menuSpeed = 0;
  engine->textSettings.pageMode = true;
  engine->fonts.userFont = "face";
  engine->volumes = Volumes{1, 2, 3};
  engine->readMarks.skipStopsAtUnread = false;
  const EnvData data = CurrentEnvData(*engine);
  EXPECT_EQ(EnvDataImage(data), Int32(1) + Int32(0) + Int32(0) + Int32(1) + "face" + Bytes({0}) + Int32(1) +
                                    "d:" + Bytes({0}) + Int32(1) + Int32(2) + Int32(3) + Int32(0));
}

} // namespace
