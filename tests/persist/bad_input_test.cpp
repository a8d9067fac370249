// Persistent files cut short, oversized or damaged: they load as far as they
// are whole, with safe values for the rest, and never crash or over-read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/engine.h"
#include "persist/env_data.h"
#include "persist/global_variables.h"
#include "persist/log_files.h"
#include "persist/persistence.h"
#include "persist/read_marks.h"
#include "tests/support/game_fixture.h"

namespace {

// Taking ints lets callers list values above 127, such as 0x84, which would be a narrowing error
// in a list of signed char. Zero bytes are kept, because they are pushed one by one and not read
// from a C string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values)
    s.push_back(static_cast<char>(v));
  return s;
}

// Builds the four bytes lowest first, so 7 becomes 07 00 00 00. The shifts work on the unsigned
// value, so -5 gives FB FF FF FF without relying on how a negative number shifts.
std::string Int32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// XOR with 0x84 undoes itself, so the same step scrambles and unscrambles: 'A' (0x41) becomes
// 0xC5, and 0xC5 becomes 'A' again.
std::string Scrambled(const std::string& plain) {
  std::string s = plain;
  for (char& c : s)
    c = static_cast<char>(static_cast<uint8_t>(c) ^ 0x84);
  return s;
}

// Nothing is escaped between the quotes. A name byte 0xA6 scrambles to 0x22, a double quote, so
// the quoted text can hold a quote that does not close it.
std::string Quoted(const std::string& plain) { return "\"" + Scrambled(plain) + "\""; }

// The copy of a file's bytes that the parser sees sits in a buffer of exactly
// its size, so AddressSanitizer reports any read past its end.
std::vector<char> Exact(const std::string& bytes) { return std::vector<char>(bytes.begin(), bytes.end()); }

TEST(BadGlobalsFile, LoadsWhatIsWholeAndClearsTheRest) {
  // The four values are what variables 200 and 201 must hold after loading. 200 is the first
  // record of the file, so these two show where a cut takes effect.
  struct Case {
    const char* what;
    std::string file;
    int32_t n200;
    std::string s200;
    int32_t n201;
    std::string s201;
  };
  // A number counts only with all four of its bytes: 1, 2, 3 for variable 201 give 0, not
  // 0x030201. A string cut before its NUL keeps the bytes that are there, so "ab" loads with or
  // without the terminator.
  const std::vector<Case> cases = {
      {"empty", "", 0, "", 0, ""},
      {"cut inside the first number", Bytes({7, 0}), 0, "", 0, ""},
      {"cut inside the first string", Int32(7) + "ab", 7, "ab", 0, ""},
      {"cut after the first string", Int32(7) + "ab" + Bytes({0}), 7, "ab", 0, ""},
      {"cut inside the second number", Int32(7) + "ab" + Bytes({0}) + Bytes({1, 2, 3}), 7, "ab", 0, ""},
      {"a string that never ends", Int32(-1) + std::string(300000, 'x'), -1, std::string(300000, 'x'), 0, ""},
      {"oversized: bytes after variable 4095", std::string(), 0, "", 0, ""}, // filled below
  };
  // The table is const, so a copy is completed below. The oversized case has to stay last, because
  // it is reached through all.back().
  std::vector<Case> all = cases;
  // A whole file with 200 = 3 / "z", then junk that must be ignored.
  std::string whole = Int32(3) + "z" + Bytes({0});
  // Variables 201 to 4095 are unset, five bytes each, so the record of 4095 ends exactly where the
  // junk begins.
  for (int n = 201; n < 4096; ++n)
    whole += Int32(0) + Bytes({0});
  all.back().file = whole + Int32(99) + "junk" + Bytes({0});
  all.back().n200 = 3;
  all.back().s200 = "z";
  for (const Case& c : all) {
    auto vars = std::make_unique<Variables>();
    // Old values are planted so that a reader which merely stopped at the end of a short file
    // would fail: what the file does not reach must be cleared, up to variable 4095.
    vars->numbers[201] = 5;
    vars->strings[201] = "old";
    vars->numbers[4095] = 5;
    const std::vector<char> bytes = Exact(c.file);
    ApplyGlobalVariablesImage(*vars, std::string_view(bytes.data(), bytes.size()));
    EXPECT_EQ(vars->numbers[200], c.n200) << c.what;
    EXPECT_EQ(vars->strings[200], c.s200) << c.what;
    EXPECT_EQ(vars->numbers[201], c.n201) << c.what;
    EXPECT_EQ(vars->strings[201], c.s201) << c.what;
    EXPECT_EQ(vars->numbers[4095], 0) << c.what;
  }
}

TEST(BadLogFile, ReadsTheWholeEntriesAndStopsWhereTheFileIsDamaged) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> entries;
  };
  const std::string a = Quoted("A.BMP"), b = Quoted("B.BMP");
  // The count is an upper limit, not a promise: 5 with two entries gives both, 1 gives only the
  // first, and a count too big for 64 bits still reads what is there. Entries read before the
  // damage stay. An empty or over-long entry is passed over, so B.BMP after it still loads.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"no count", "x" + a, {}},
      {"negative count", "-2\n" + a + b, {}},
      {"count only", "3\n", {}},
      {"count larger than the entries", "5\n" + a + b, {"A.BMP", "B.BMP"}},
      {"count smaller than the entries", "1\n" + a + b, {"A.BMP"}},
      {"huge count", "99999999999999999999\n" + a, {"A.BMP"}},
      {"blanks and CR LF around the count", "  2\r\n\t" + a + b, {"A.BMP", "B.BMP"}},
      {"no newline after the count", "2" + a + b, {"A.BMP", "B.BMP"}},
      {"an entry that does not open with a quote", "2\nx" + a + b, {}},
      {"an entry left open at the end", "2\n" + a + "\"" + Scrambled("B.B"), {"A.BMP"}},
      {"a lone quote at the end", "2\n" + a + "\"", {"A.BMP"}},
      {"a final newline", "2\n" + a + b + "\n", {"A.BMP", "B.BMP"}},
      {"an empty entry is skipped", "3\n" + a + "\"\"" + b, {"A.BMP", "B.BMP"}},
      {"an entry longer than 511 bytes is dropped",
       "3\n" + a + Quoted(std::string(512, 'L')) + b,
       {"A.BMP", "B.BMP"}},
      {"an entry of 511 bytes is kept", "1\n" + Quoted(std::string(511, 'L')), {std::string(511, 'L')}},
      {"a scrambled NUL ends the entry",
       "1\n\"" + Scrambled("AB") + Bytes({0x84}) + Scrambled("CD") + "\"",
       {"AB"}},
      {"lower case is logged upper case", "1\n" + Quoted("cg/x.bmp"), {"CG\\X.BMP"}},
      {"the same entry twice is logged once", "2\n" + a + a, {"A.BMP"}},
      {"a quote inside the last entry", "1\n" + Quoted(Sjis("え.BMP")), {Sjis("え.BMP")}},
  };
  for (const Case& c : cases) {
    // Reading adds to the entries already in a log, so each case needs a new one.
    NameLog log;
    const std::vector<char> bytes = Exact(c.file);
    ReadLogFileImage(std::string_view(bytes.data(), bytes.size()), log);
    EXPECT_EQ(log.entries, c.entries) << c.what;
  }
}

// The label log takes at most 4000 entries, however many a file holds.
TEST(BadLogFile, AFullLabelLogTakesNoMore) {
  Logs logs;
  std::string file = "4100\n";
  // The names L0 to L4099 all differ and are already upper case, so only the limit can drop any.
  // L3999 is the 4000th, which shows that the earliest entries are kept.
  for (int i = 0; i < 4100; ++i) {
    std::string name = "L";
    name += std::to_string(i);
    file += Quoted(name);
  }
  ReadLogFileImage(file, logs.labelLog);
  ASSERT_EQ(logs.labelLog.entries.size(), kMaxLabelLogEntries);
  EXPECT_EQ(logs.labelLog.entries.back(), "L3999");
}

TEST(BadEnvDataFile, MissingFieldsReadAsZeroAndVolumesStayInRange) {
  struct Case {
    const char* what;
    std::string file;
    EnvData expected;
  };
  // The parameters follow the order of the fields in the file. All eleven are set, so no
  // expectation depends on the values a new EnvData starts with.
  auto fields = [](int32_t full, int32_t sound, int32_t speed, int32_t page, std::string font, int32_t cd,
                   std::string drive, int32_t voice, int32_t se, int32_t bgm, int32_t skip) {
    EnvData d;
    d.fullScreen = full;
    d.soundOn = sound;
    d.menuSpeed = speed;
    d.pageMode = page;
    d.font = std::move(font);
    d.cdOn = cd;
    d.cdDrive = std::move(drive);
    d.voiceVolume = voice;
    d.seVolume = se;
    d.bgmVolume = bgm;
    d.skipStopsAtUnread = skip;
    return d;
  };
  // The first four numbers of the file, 16 bytes; the font starts right after them.
  const std::string head = Int32(0) + Int32(1) + Int32(2) + Int32(1);
  // Volumes are clamped to 0..100: -5 gives 0, 101 gives 100 and INT32_MIN gives 0, while the
  // field after them is still read. The 1000-byte font is read past up to its NUL and dropped, so
  // the CD switch, "d:" and the volumes behind it stay in place.
  const std::vector<Case> cases = {
      {"empty", "", fields(0, 0, 0, 0, "", 0, "", 0, 0, 0, 0)},
      {"cut inside the third field", Int32(1) + Int32(1) + Bytes({2}),
       fields(1, 1, 0, 0, "", 0, "", 0, 0, 0, 0)},
      {"cut inside the font", head + "fa", fields(0, 1, 2, 1, "fa", 0, "", 0, 0, 0, 0)},
      {"cut after the CD switch", head + "f" + Bytes({0}) + Int32(1),
       fields(0, 1, 2, 1, "f", 1, "", 0, 0, 0, 0)},
      {"volumes out of range",
       head + "f" + Bytes({0}) + Int32(1) + Bytes({0}) + Int32(-5) + Int32(101) + Int32(INT32_MIN) + Int32(1),
       fields(0, 1, 2, 1, "f", 1, "", 0, 100, 0, 1)},
      {"an over-long font is no font",
       head + std::string(1000, 'f') + Bytes({0}) + Int32(1) + "d:" + Bytes({0}) + Int32(3) + Int32(4) +
           Int32(5) + Int32(1),
       fields(0, 1, 2, 1, "", 1, "d:", 3, 4, 5, 1)},
      {"bytes after the last field",
       head + "f" + Bytes({0}) + Int32(1) + Bytes({0}) + Int32(3) + Int32(4) + Int32(5) + Int32(1) + "junk",
       fields(0, 1, 2, 1, "f", 1, "", 3, 4, 5, 1)},
  };
  for (const Case& c : cases) {
    const std::vector<char> bytes = Exact(c.file);
    const EnvData got = ParseEnvData(std::string_view(bytes.data(), bytes.size()));
    // Comparing the two images checks all eleven fields at once.
    EXPECT_EQ(EnvDataImage(got), EnvDataImage(c.expected)) << c.what;
  }
}

// The files as the engine finds them in a game folder: damaged ones of every
// kind load without a crash; a huge file is read only as far as it can matter.
TEST(BadFilesInAGame, StartTheGameWithSafeValues) {
  GameFolder game;
  game.script("*define\nkidokuskip\nlabellog\nfilelog\nglobalon\ngame\n*start\nend\n");
  // Variable 200 is whole except for the NUL of its string, and no other record follows.
  game.write("gloval.sav", Int32(12) + "s");
  game.write("kidoku.dat", std::string(1 << 20, '\xFF'));
  // SEEN is closed and must load; OPEN lacks its closing quote and must not.
  game.write("Orvnllog.dat", "2\n" + Quoted("SEEN") + "\"" + Scrambled("OPEN"));
  game.write("Orvnflog.dat", "junk");
  game.write("envdata", Int32(0) + Int32(1) + Bytes({5}));
  InProcessRun run = RunInProcess(game);
  // An ASSERT, so the engine's state is not examined after a run that ended some other way.
  ASSERT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.boxes().empty());
  const Engine& e = *run.engine;
  EXPECT_EQ(e.vars.numbers[200], 12);
  EXPECT_EQ(e.vars.strings[200], "s");
  // The script is 61 bytes long, so 61 / 8 = 7 bytes of marks are kept out of the megabyte in the
  // file.
  EXPECT_EQ(e.readMarks.bits.size(),
            std::string("*define\nkidokuskip\nlabellog\nfilelog\nglobalon\ngame\n*start\nend\n").size() / 8);
  EXPECT_TRUE(IsInList(e.logs.labelLog, "seen"));
  EXPECT_FALSE(IsInList(e.logs.labelLog, "open"));
  EXPECT_FALSE(IsInList(e.logs.fileLog, "junk"));
  // The files written at the end are whole again.
  EXPECT_EQ(game.read("kidoku.dat").size(), e.readMarks.bits.size());
  EXPECT_EQ(game.read("Orvnflog.dat"), LogFileImage(e.logs.fileLog));
  // 3896 records of a four-byte number and a NUL, plus one byte for the "s" of variable 200.
  EXPECT_EQ(game.read("gloval.sav").size(), 5u * 3896 + 1);
}

} // namespace

namespace {

// Random bytes, weighted towards the bytes the formats give meaning to.
std::string RandomBytes(std::mt19937& random, size_t maxLength) {
  // In a log, 0x84 unscrambles to NUL and 0xA6 to a double quote. The array has no terminator, so
  // sizeof counts just the listed bytes.
  static const char special[] = {
      '"', '\0', '\n', ' ', '-', '1', '9', static_cast<char>(0x84), static_cast<char>(0xA6)};
  // The + 1 makes both an empty string and one of maxLength bytes possible.
  std::string s(random() % (maxLength + 1), '\0');
  for (char& c : s)
    c = random() % 2 ? special[random() % sizeof special] : static_cast<char>(random() % 256);
  return s;
}

// Thousands of random files of each kind: whatever they hold, the readers
// stay inside them and keep the lists within their rules.
TEST(RandomFiles, NeverBreakTheReaders) {
  // The fixed seed gives the same draws on each run, so a failure can be repeated.
  std::mt19937 random(4321);
  auto vars = std::make_unique<Variables>();
  for (int round = 0; round < 3000; ++round) {
    // A valid count of 0 to 5 comes first, so that the log reader often gets as far as the random
    // bytes. The same bytes then go to all three readers.
    const std::vector<char> bytes = Exact(std::to_string(random() % 6) + "\n" + RandomBytes(random, 200));
    const std::string_view view(bytes.data(), bytes.size());
    Logs logs;
    ReadLogFileImage(view, logs.labelLog);
    for (const std::string& entry : logs.labelLog.entries) {
      ASSERT_FALSE(entry.empty());
      ASSERT_LE(entry.size(), kMaxLogEntryBytes);
      ASSERT_EQ(entry.find('\0'), std::string::npos);
      // An entry must already be in its logged form, so converting it again changes nothing.
      ASSERT_EQ(entry, LogForm(entry));
    }
    const EnvData env = ParseEnvData(view);
    ASSERT_TRUE(env.voiceVolume >= 0 && env.voiceVolume <= 100 && env.seVolume >= 0 && env.seVolume <= 100 &&
                env.bgmVolume >= 0 && env.bgmVolume <= 100);
    // Nothing is asserted here: any bytes are acceptable as variables, and the check is that
    // reading them neither crashes nor leaves the buffer.
    ApplyGlobalVariablesImage(*vars, view);
  }
}

} // namespace
