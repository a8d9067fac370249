// ReadResource: extraction from the archives, the plain archive read for
// "orvunarc.dll", archive plug-in libraries, and the failures of each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/archives.h"
#include "graphics/plugin_libraries.h"
#include "tools/lzss_encoder.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh game folder, a temporary folder inside it and an engine pointing at
// both. A test writes archives into the game folder, sets `archives.mode` or `archives.plugins`,
// and then asks for a name through `read`, which yields the path of the extracted file, or through
// `errorOf`, which expects a script error instead. `Contents` then compares the extracted bytes.
// `PluginGame` builds on this with a real shared library and a log of the calls made to it.
struct ResourceGame {
  GameFolder game;
  ScriptHarness harness{"*define\ngame\n"};
  // Bound to the harness's engine, so `harness` must stay declared above it: members are
  // initialised in declaration order.
  Engine& engine = *harness.engine;
  ResourceGame() {
    engine.life.gameFolder = game.path();
    // The closing slash matters, because `temp` appends file names to this string directly.
    engine.life.tempFolder = game.path() + "tmp/";
    fs::create_directories(engine.life.tempFolder);
  }
  // The path ReadResource gave, or "" when it returned false.
  std::string read(const std::string& name) {
    // `ReadResource` takes the name and hands back the path in the same string, so it works on a
    // copy.
    std::string path = name;
    return ReadResource(engine, path) ? path : std::string();
  }
  std::string errorOf(const std::string& name) {
    const ScriptError e = harness.expectError([&] { read(name); });
    // Keeps the caption and the first line of the message; without a line break `find` gives
    // `npos` and the whole message stays.
    return Utf8(e.caption) + "|" + Utf8(e.message.substr(0, e.message.find('\n')));
  }
  std::string temp(const std::string& file) const { return engine.life.tempFolder + file; }
};

// The coded bytes do not carry the original length here, so an archive entry made from them states
// it separately.
std::string Lzss(const std::string& text) {
  const auto coded = CompressLzss(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return std::string(coded.begin(), coded.end());
}

// A path that cannot be opened reads as an empty string, so a failed extraction shows up as a
// mismatch in the comparison.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The opening words occur twice, which gives the LZSS encoder a repetition to code.
const std::string kText = "The quick brown fox jumps over the lazy dog. The quick brown fox again.";

TEST(ReadResource, ExtractsStoredAndLzssEntriesIntoTheTemporaryFolder) {
  ResourceGame g;
  g.engine.archives.mode = true;
  g.game.write("arc.orv", BuildArchiveBytes({{"se\\door.wav", 0, "RIFFdoor"},
                                             {"bgm\\theme.mid", 2, Lzss(kText), int64_t(kText.size())}}));
  // The entry is stored as `se\door.wav`, so the lookup must ignore case and treat both slashes
  // alike.
  const std::string door = g.read("SE/Door.WAV");
  EXPECT_EQ(door, g.temp("Door.WAV"));  // the last component as the caller wrote it
  EXPECT_EQ(Contents(door), "RIFFdoor");
  const std::string theme = g.read("bgm\\theme.mid");
  EXPECT_EQ(theme, g.temp("theme.mid"));
  EXPECT_EQ(Contents(theme), kText);
  std::set<std::string> left; // the two files, and no temporary file beside them
  for (const auto& entry : fs::directory_iterator(g.temp("")))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Door.WAV", "theme.mid"}));
}

TEST(ReadResource, ALaterExtractionOfTheSameNameLeavesAnOpenCopyIntact) {
  ResourceGame g;
  g.engine.archives.mode = true;
  g.game.write("arc.orv", BuildArchiveBytes({{"a\\x.wav", 0, "first"}, {"b\\x.wav", 0, "second"}}));
  // Both entries extract to `x.wav` in the temporary folder. This stream is opened first but read
  // last, so it yields "first" only if the second extraction puts a new file in place instead of
  // rewriting the open one.
  std::ifstream held(g.read("a/x.wav"), std::ios::binary);
  EXPECT_EQ(Contents(g.read("b/x.wav")), "second");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(held), {}), "first");
}

TEST(ReadResource, WithoutArchiveModeTheArchivesAreNotRead) {
  ResourceGame g;
  g.game.write("arc.orv", BuildArchiveBytes({{"a.wav", 0, "x"}}));
  EXPECT_EQ(g.read("a.wav"), "");
}

TEST(ReadResource, Failures) {
  const std::string cannotOpen = "エラー|%sが開けませんでした。";
  // Fills in the name as the caller spelled it: a request for `cg/pic.spb` is reported with its
  // forward slash although the entry has a backslash.
  auto withName = [&](const std::string& name) {
    std::string s = cannotOpen;
    return s.replace(s.find("%s"), 2, name);
  };
  struct Case {
    const char* what;
    std::vector<FixtureEntry> entries;
    std::string request;
    std::string expected;  // "" when ReadResource returns false without an error
  };
  const std::vector<Case> cases = {
      {"a name in no archive", {{"a.wav", 0, "x"}}, "b.wav", ""},
      {"an SPB entry cannot be written as a file",
       {{"cg\\pic.spb", 1, "spbdata"}},
       "cg/pic.spb",
       withName("cg/pic.spb")},
      {"a stored entry whose data lies past the end",
       {{"a.wav", 0, "xyz", -1, 1000}},
       "a.wav",
       withName("a.wav")},
      {"an LZSS entry whose data lies past the end",
       {{"a.txt", 2, Lzss(kText), 70, 1000}},
       "a.txt",
       withName("a.txt")},
      {"a stored entry longer than the archive", {{"a.wav", 0, "xyz", 5000}}, "a.wav", withName("a.wav")},
      {"an unknown compression kind", {{"a.wav", 9, "xyz"}}, "a.wav", withName("a.wav")},
      {"a name whose last component is ..", {{"sub\\..", 0, "xyz"}}, "sub/..", withName("sub/..")},
  };
  for (const Case& c : cases) {
    // A new game for each case starts with an empty temporary folder, so the check at the end of
    // the loop covers this case alone.
    ResourceGame g;
    g.engine.archives.mode = true;
    g.game.write("arc.orv", BuildArchiveBytes(c.entries));
    if (c.expected.empty())
      EXPECT_EQ(g.read(c.request), "") << c.what;
    else
      EXPECT_EQ(g.errorOf(c.request), c.expected) << c.what;
    EXPECT_TRUE(fs::is_empty(g.engine.life.tempFolder)) << c.what << ": nothing may be left behind";
  }
}

TEST(ReadResource, AnOutputFileThatCannotBeCreatedIsTheOpenError) {
  ResourceGame g;
  g.engine.archives.mode = true;
  g.game.write("arc.orv", BuildArchiveBytes({{"a.wav", 0, "x"}}));
  // This folder is never created, so the entry is found but its output file cannot be opened.
  g.engine.life.tempFolder = g.game.path() + "missing/";
  EXPECT_EQ(g.errorOf("a.wav"), "エラー|a.wavが開けませんでした。");
  g.engine.life.tempFolder.clear();
  EXPECT_EQ(g.errorOf("a.wav"), "エラー|a.wavが開けませんでした。");
}

TEST(ReadResource, PlainArchivesAreReadForOrvunarcDll) {
  ResourceGame g;
  g.game.write("Data/Voice.pak", BuildArchiveBytes({{"voice\\v001.wav", 0, "voice one"}}, true));
  g.game.write("other.pak", BuildArchiveBytes({{"x.wav", 0, "other"}}, true));
  // Each entry is an archive, a bar and a library. The first archive does not exist and is passed
  // over; the second shows that a folder before `orvunarc.dll` makes no difference and that the
  // archive is found without regard to case. No library file is needed, and archive mode stays
  // off.
  g.engine.archives.plugins = {"missing.pak|orvunarc.dll", "data\\voice.pak|plugins\\orvunarc.dll",
                               "other.pak|orvunarc.dll"};
  const std::string voice = g.read("Voice/V001.WAV");
  EXPECT_EQ(voice, g.temp("v001.wav"));  // lower-cased
  EXPECT_EQ(Contents(voice), "voice one");
  EXPECT_EQ(Contents(g.read("x.wav")), "other");  // the next entry of the list
  EXPECT_EQ(g.read("nothing.wav"), "");
}

TEST(ReadResource, DamagedPlainArchivesHoldNothing) {
  const std::string good = BuildArchiveBytes({{"a.wav", 0, "aaaa"}, {"b.wav", 0, "bbbb"}}, true);
  struct Case {
    const char* what;
    std::string bytes;
    std::string request;
    bool found;
  };
  // The whole archive comes first to prove the fixture readable, so the later misses are due to
  // the cuts. The cut at 6 + 6 + 8 + 3 = 23 bytes ends inside the second index entry, and dropping
  // one final byte shortens the data of `b.wav`. Damage here gives a plain false, not a script
  // error.
  const std::vector<Case> cases = {
      {"whole", good, "b.wav", true},
      {"a header cut short", good.substr(0, 4), "a.wav", false},
      {"an index cut in the second entry has the first entry's data cut too", good.substr(0, 6 + 6 + 8 + 3),
       "a.wav", false},
      {"an index cut in the second entry", good.substr(0, 6 + 6 + 8 + 3), "b.wav", false},
      {"data past the end", good.substr(0, good.size() - 1), "b.wav", false},
  };
  for (const Case& c : cases) {
    ResourceGame g;
    g.game.write("x.pak", c.bytes);
    g.engine.archives.plugins = {"x.pak|orvunarc.dll"};
    EXPECT_EQ(!g.read(c.request).empty(), c.found) << c.what;
  }
}

TEST(ReadResource, TheEnginesArchivesComeBeforeThePlugins) {
  ResourceGame g;
  g.engine.archives.mode = true;
  g.game.write("arc.orv", BuildArchiveBytes({{"a.wav", 0, "from arc"}}));
  g.game.write("x.pak", BuildArchiveBytes({{"a.wav", 0, "from pak"}}, true));
  g.engine.archives.plugins = {"x.pak|orvunarc.dll"};
  EXPECT_EQ(Contents(g.read("a.wav")), "from arc");
  // The same engine and request now reach the plug-in list, which is consulted even with archive
  // mode off.
  g.engine.archives.mode = false;
  EXPECT_EQ(Contents(g.read("a.wav")), "from pak");
}

// The test plug-in built beside the tests (tests/fixtures/archive_plugin).
struct PluginGame : ResourceGame {
  std::string log;
  PluginGame() {
    fs::create_directories(game.path() + "plug");
    fs::copy_file(ORVN_TEST_ARCHIVE_PLUGIN, game.path() + "plug/testarc.so");
    log = game.path() + "plugin.log";
    // The plug-in learns its log path from the environment, so this must be set before a test
    // makes the first call into it.
    setenv("ORVN_TEST_PLUGIN_LOG", log.c_str(), 1);
    // Each line holds a name, a tab and the content; the `fail.wav` and `zero-position` lines
    // serve the failure cases.
    game.write("list.tst",
               "bgm\\Theme.OGG\tmusic bytes\nfail.wav\tFAIL\nzero-position\tzero\nSe\\Door.WAV\tdoor\n");
  }
  // The environment belongs to the whole process, so the variable is removed before the next test
  // runs.
  ~PluginGame() { unsetenv("ORVN_TEST_PLUGIN_LOG"); }
};

TEST(ReadResource, ArchivePluginsAreLoadedAndCalled) {
  PluginGame g;
  // The game names a ".dll"; the library beside it is the ".so" of that name.
  g.engine.archives.plugins = {"list.tst|plug\\testarc.dll"};
  const std::string theme = g.read("bgm/theme.ogg");
  ASSERT_EQ(theme, g.temp("Theme.OGG")) << "the file the plug-in wrote, found without regard to case";
  EXPECT_EQ(Contents(theme), "music bytes");
  const std::string archive = fs::path(g.game.path() + "list.tst").string();
  // Comparing the whole log shows one info call followed by one file call, with the name passed in
  // lower case and with a backslash. It is checked before the next read calls the plug-in again.
  EXPECT_EQ(Contents(g.log), "info " + archive + " 0 bgm\\theme.ogg 128\n" + "file " + archive + " 1 " +
                                 g.engine.life.tempFolder + " 0 nocallback 0\n");
  EXPECT_EQ(g.engine.pluginLibraries.loaded.size(), 1u);
  EXPECT_EQ(Contents(g.read("se\\door.wav")), "door");
  EXPECT_EQ(g.engine.pluginLibraries.loaded.size(), 1u) << "a library is loaded once";
}

TEST(ReadResource, PluginFailuresMoveOnToTheNextEntry) {
  PluginGame g;
  g.game.write("fallback.pak", BuildArchiveBytes({{"fail.wav", 0, "fallback"},
                                                  {"zero-position", 0, "fallback zero"},
                                                  {"none.wav", 0, "fallback none"},
                                                  {"nolib.wav", 0, "fallback nolib"}},
                                                 true));
  g.game.write("plug/broken.dll", "MZ this is no shared library");
  // The order forms a chain: a library that is absent, one that cannot be loaded, an archive that
  // is absent, a working pair, and last the plain archive. A request such as `fail.wav` must pass
  // the first four to return "fallback".
  g.engine.archives.plugins = {"list.tst|plug/nothere.dll", "list.tst|plug/broken.dll",
                               "missing.tst|plug/testarc.so", "list.tst|plug/testarc.so",
                               "fallback.pak|orvunarc.dll"};
  struct Case {
    const char* what;
    std::string request;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"GetFile fails", "fail.wav", "fallback"},
      {"GetFileInfo reports position 0", "zero-position", "fallback zero"},
      {"GetFileInfo does not know the name", "none.wav", "fallback none"},
  };
  for (const Case& c : cases) EXPECT_EQ(Contents(g.read(c.request)), c.expected) << c.what;
  EXPECT_EQ(g.read("absent.wav"), "");
  EXPECT_EQ(g.engine.pluginLibraries.loaded.size(), 1u) << "only the library that loaded is kept";
}

TEST(ReadResource, AFullLibraryTableSkipsPluginsNotYetLoaded) {
  PluginGame g;
  g.engine.pluginLibraries.loaded.reserve(PluginLibraryTable::kMaxLibraries);
  // Fills the table to its limit with names that do not match `testarc`. The same request succeeds
  // when the table has room, so the empty result comes from the limit.
  for (size_t i = 0; i < PluginLibraryTable::kMaxLibraries; ++i)
    g.engine.pluginLibraries.loaded.push_back({"other" + std::to_string(i) + ".dll", SharedLibrary{}});
  g.engine.archives.plugins = {"list.tst|plug\\testarc.dll"};
  EXPECT_EQ(g.read("bgm/theme.ogg"), "");
}

}  // namespace
