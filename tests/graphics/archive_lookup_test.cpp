// FindArchiveEntry: name folding, the numbered archives, the archive folder,
// damaged indexes and the kept index of each archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/archives.h"

namespace {

// Sets up a game folder and an engine in archive mode, so that a test only has to write archives
// and ask for names. Requests go through find, which turns the result of FindArchiveEntry into an
// optional. Tests create their own instance, one for each case in the tables that vary the files,
// so no kept index passes from one to another. The test of the kept index does the opposite and
// rewrites one archive under a single engine.
struct ArchiveGame {
  GameFolder game;
  ScriptHarness harness{"*define\ngame\n"};
  // Bound to the harness's engine, so it must stay declared after harness: members are initialised
  // in the order of their declaration.
  Engine& engine = *harness.engine;
  ArchiveGame() {
    engine.life.gameFolder = game.path();
    engine.archives.mode = true;
  }
  std::optional<ArchiveEntry> find(const std::string& name) {
    ArchiveEntry entry;
    if (!FindArchiveEntry(engine, name, entry)) return std::nullopt;
    return entry;
  }
};

std::vector<FixtureEntry> One(const std::string& name, const std::string& payload = "data") {
  return {{name, 0, payload}};
}

TEST(ArchiveLookup, NamesFoldCaseAndSeparators) {
  ArchiveGame g;
  // "アB.wav" is 0x83 0x41 'B' ".wav"; archives store it folded byte by byte,
  // the second byte 0x41 included: 0x83 0x61 'b' ".wav" ('b' is 0x62).
  g.game.write("arc.orv", BuildArchiveBytes({{"bg\\sky01.bmp", 1, "x"}, {"\x83\x61\x62.wav", 0, "y"}}));
  struct Case {
    std::string request;
    bool found;
  };
  // Slashes match backslashes, but a doubled separator is not collapsed and the folder part cannot
  // be left out. In the last case 0x42 folds to 0x62, which differs from the stored 0x61, so
  // folding the second byte does not make different characters equal.
  const std::vector<Case> cases = {
      {"Bg/Sky01.BMP", true},     {"bg\\sky01.bmp", true},    {"BG\\SKY01.BMP", true},
      {"bg/sky01.bm", false},     {"sky01.bmp", false},       {"bg\\\\sky01.bmp", false},
      {"\x83\x41\x42.WAV", true}, {"\x83\x61\x62.wav", true}, {"\x83\x42\x62.wav", false},
  };
  for (const Case& c : cases) EXPECT_EQ(g.find(c.request).has_value(), c.found) << Utf8(c.request);
}

TEST(ArchiveLookup, EntryFieldsAreReturnedWithAnAbsoluteOffset) {
  ArchiveGame g;
  // The payload of b.txt has 3 bytes while its expanded length is given as 99, so a mix-up of the
  // two lengths would show.
  const std::string bytes = BuildArchiveBytes({{"a.txt", 0, "12345"}, {"b.txt", 2, "abc", 99}});
  g.game.write("arc.orv", bytes);
  const auto b = g.find("b.txt");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, 2);
  EXPECT_EQ(b->storedLength, 3u);
  EXPECT_EQ(b->expandedLength, 99u);
  // The offset counts from the start of the archive file, so it can index the whole byte string
  // directly.
  EXPECT_EQ(bytes.substr(b->offset, 3), "abc");
  EXPECT_EQ(std::filesystem::path(b->archivePath), std::filesystem::path(g.game.path() + "arc.orv"));
}

TEST(ArchiveLookup, ArchivesAreSearchedInOrderAndMustBeNumberedWithoutGaps) {
  struct Case {
    const char* what;
    std::vector<std::string> archives;  // file names present, each holding an entry named after itself
    std::string request;
    std::string expectedArchive;  // "" for not found
  };
  // The search begins at arc.orv and goes on through arc1.orv to arc9.orv, ending at the first one
  // missing.
  const std::vector<Case> cases = {
      {"arc.orv alone", {"arc.orv"}, "arc.orv.txt", "arc.orv"},
      {"arc1.orv after arc.orv", {"arc.orv", "arc1.orv"}, "arc1.orv.txt", "arc1.orv"},
      {"arc2.orv behind a missing arc1.orv is never read", {"arc.orv", "arc2.orv"}, "arc2.orv.txt", ""},
      {"nothing without arc.orv", {"arc1.orv", "arc2.orv"}, "arc1.orv.txt", ""},
      {"arc9.orv is the last",
       {"arc.orv", "arc1.orv", "arc2.orv", "arc3.orv", "arc4.orv", "arc5.orv", "arc6.orv", "arc7.orv",
        "arc8.orv", "arc9.orv"},
       "arc9.orv.txt",
       "arc9.orv"},
      {"an upper-case file name on disk is found", {"ARC.ORV", "Arc1.Orv"}, "arc1.orv.txt", "Arc1.Orv"},
  };
  for (const Case& c : cases) {
    ArchiveGame g;
    for (const std::string& name : c.archives) {
      // Entry names are stored folded, so the file name is put in lower case before it names its
      // entry: ARC.ORV holds arc.orv.txt.
      std::string lower = name;
      for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      g.game.write(name, BuildArchiveBytes(One(lower + ".txt")));
    }
    const auto found = g.find(c.request);
    if (c.expectedArchive.empty()) {
      EXPECT_FALSE(found) << c.what;
    } else {
      ASSERT_TRUE(found) << c.what;
      // The path carries the spelling on disk, Arc1.Orv, and not the lower-case form that was
      // searched for.
      EXPECT_EQ(std::filesystem::path(found->archivePath).filename(), c.expectedArchive) << c.what;
    }
  }
}

TEST(ArchiveLookup, TheFirstMatchWins) {
  ArchiveGame g;
  g.game.write("arc.orv", BuildArchiveBytes({{"same.txt", 0, "first"}, {"same.txt", 0, "second!"}}));
  g.game.write("arc1.orv", BuildArchiveBytes(One("same.txt", "third")));
  const auto found = g.find("same.txt");
  ASSERT_TRUE(found);
  // Five bytes rule out "second!", which has seven. "third" has five as well, so only the archive
  // name checked next tells it apart.
  EXPECT_EQ(found->storedLength, 5u);
  EXPECT_EQ(std::filesystem::path(found->archivePath).filename(), "arc.orv");
}

TEST(ArchiveLookup, TheArchiveFolderReplacesTheWorkingFolder) {
  ArchiveGame g;
  g.game.write("arc.orv", BuildArchiveBytes(One("top.txt")));
  g.game.write("Data/Arc.orv", BuildArchiveBytes(One("inner.txt")));
  // The folder on disk is Data, so this also checks that the archive folder is found whatever its
  // case.
  g.engine.archives.folder = "data";
  EXPECT_TRUE(g.find("inner.txt"));
  EXPECT_FALSE(g.find("top.txt"));
  // The same engine goes on searching: a changed folder must take effect at the next lookup,
  // despite the index kept for the other archive.
  g.engine.archives.folder.clear();
  EXPECT_TRUE(g.find("top.txt"));
  EXPECT_FALSE(g.find("inner.txt"));
}

TEST(ArchiveLookup, DamagedIndexesEndTheSearch) {
  // Each payload is a single byte, so cutting three bytes off the end, as the last case does,
  // removes all the data and leaves the index whole.
  const std::string good =
      BuildArchiveBytes({{"one.txt", 0, "1"}, {"two.txt", 0, "2"}, {"three.txt", 0, "3"}});
  // The index of three entries: header 6 bytes, then 8+13, 8+13, 10+13 bytes.
  const size_t afterFirst = 6 + 8 + 13;
  struct Case {
    const char* what;
    std::string arc;
    std::vector<std::pair<std::string, bool>> lookups;
  };
  std::string longName = BuildArchiveBytes({{std::string(300, 'n'), 0, "x"}});
  // The first entry ends at byte 27. A cut at 32 falls inside the second entry's name and leaves
  // the first usable, while a cut at 25 takes the last two bytes of the first entry's own numbers,
  // so not even that one is found.
  const std::vector<Case> cases = {
      {"a file shorter than the header", good.substr(0, 5), {{"one.txt", false}, {"later.txt", false}}},
      {"an index cut inside the second entry keeps the first",
       good.substr(0, afterFirst + 5),
       {{"one.txt", true}, {"two.txt", false}, {"later.txt", false}}},
      {"an index cut inside an entry's numbers", good.substr(0, afterFirst - 2), {{"one.txt", false}}},
      {"a name without its end within 256 bytes", longName, {{"later.txt", false}}},
      {"an empty file", "", {{"later.txt", false}}},
      {"entries whose data lies past the end are still found (the data is checked when read)",
       good.substr(0, good.size() - 3),
       {{"three.txt", true}, {"later.txt", true}}},
  };
  for (const Case& c : cases) {
    ArchiveGame g;
    g.game.write("arc.orv", c.arc);
    // This second archive is sound in every case, so a miss of later.txt shows that the damage
    // ended the whole search instead of passing it on to the next archive.
    g.game.write("arc1.orv", BuildArchiveBytes(One("later.txt")));
    for (const auto& [name, expected] : c.lookups)
      EXPECT_EQ(g.find(name).has_value(), expected) << c.what << ": " << name;
  }
}

TEST(ArchiveLookup, AFolderNamedLikeAnArchiveEndsTheSearch) {
  ArchiveGame g;
  // The name exists but cannot be read as an archive. It counts as the end of the search, not as a
  // file to step over.
  std::filesystem::create_directories(g.game.path() + "arc.orv");
  g.game.write("arc1.orv", BuildArchiveBytes(One("later.txt")));
  EXPECT_FALSE(g.find("later.txt"));
}

TEST(ArchiveLookup, TheKeptIndexFollowsChangesOfTheFile) {
  ArchiveGame g;
  g.game.write("arc.orv", BuildArchiveBytes(One("old.txt")));
  // This lookup matters beyond its result: it reads the index that the later ones could wrongly
  // reuse.
  EXPECT_TRUE(g.find("old.txt"));
  // A different size.
  g.game.write("arc.orv", BuildArchiveBytes(One("newer.txt")));
  EXPECT_FALSE(g.find("old.txt"));
  EXPECT_TRUE(g.find("newer.txt"));
  // The same size: only the modification time tells.
  const std::string path = g.game.path() + "arc.orv";
  // newer.txt and other.txt have equally long names and the same payload, so the rewritten file
  // keeps its size. The time is set two seconds on because a quick rewrite could otherwise land on
  // the same timestamp.
  const auto before = std::filesystem::last_write_time(path);
  g.game.write("arc.orv", BuildArchiveBytes(One("other.txt")));
  std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
  EXPECT_FALSE(g.find("newer.txt"));
  EXPECT_TRUE(g.find("other.txt"));
  // A removed archive is noticed too.
  std::filesystem::remove(path);
  EXPECT_FALSE(g.find("other.txt"));
}

}  // namespace
