// The orvn-arc program: create, list and extract give back the same bytes,
// and the engine reads what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "../support/archive_fixture.h"
#include "../support/game_fixture.h"
#include "graphics/archive_picture.h"
#include "graphics/archives.h"
#include "graphics/bmp.h"
#include "tools/archive_tool.h"

namespace fs = std::filesystem;

namespace {

ProgramRun Arc(const std::vector<std::string>& args) { return RunBinary(ORVN_ARC_BINARY, args); }

// Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty string,
// the same as an empty file.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every regular file below folder, by relative path.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  // Keys use forward slashes on every platform. Folders get no entry, so an empty folder does not
  // show in a comparison, and a missing starting folder throws.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = Contents(entry.path());
  return files;
}

// ASCII letters alone are changed. The bytes of UTF-8 characters such as 音楽 lie outside A-Z and
// pass through.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A folder of game files of every sort the tool codes differently.
struct SourceFolder {
  GameFolder folder;
  std::map<std::string, std::string> files;  // relative UTF-8 path -> bytes
  SourceFolder() {
    // The seed is fixed because the tests expect a certain coding for each file, and that depends
    // on the bytes.
    std::mt19937 random(21);
    std::string noise(20000, '\0');
    for (char& c : noise) c = char(random());
    std::string text;
    while (text.size() < 30000) text += "*label\nmov %0,1\nこんにちは、世界。\\\n";
    std::string headerChanged =
        MakeBmp24(40, 30, [](int x, int y) { return uint32_t(x * 6) << 8 | uint32_t(y * 8); });
    headerChanged[38] = 0x12;  // a resolution the tool does not write back
    // Rows.bmp has unrelated neighbouring pixels but identical rows of 240 bytes, so each row can
    // be copied from the one before within the 256-byte ring. Odd.bmp has rows of 21 bytes padded
    // to 24. The script text repeats every 45 bytes.
    files = {
        {"Bg/Sky01.BMP",
         MakeBmp24(160, 120, [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40; })},
        {"Bg/rows.bmp", MakeBmp24(80, 40, [](int x, int) { return uint32_t(x * 2654435761u) >> 8; })},
        {"cg/header.bmp", headerChanged},
        {"cg/odd.bmp", MakeBmp24(7, 3, [](int x, int y) { return uint32_t(x * 40 + y * 3) * 0x010101u; })},
        {"script.txt", text},
        {"se/noise.wav", noise},
        {"cg/photo.jpg", "\xff\xd8\xff\xe0" + text.substr(0, 5000)},
        {"empty.dat", ""},
        {"音楽/テーマ.mid", text.substr(0, 999)},
        {"deep/a/b/c/file.bin", noise.substr(0, 300) + text.substr(0, 3000)},
    };
    for (const auto& [name, bytes] : files) folder.write(name, bytes);
  }
};

TEST(OrvnArc, CreateListExtractGiveBackTheSameBytes) {
  SourceFolder source;
  GameFolder work;
  const std::string archive = work.path() + "arc.orv";
  const ProgramRun create = Arc({"create", archive, source.folder.path()});
  ASSERT_EQ(create.exitStatus, 0) << create.err;

  const ProgramRun list = Arc({"list", archive});
  ASSERT_EQ(list.exitStatus, 0) << list.err;
  std::map<std::string, std::string> kinds;
  std::istringstream lines(list.out);
  // Fields are split at blanks, so a name containing a space would be cut short. The names in
  // SourceFolder have none.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind, stored, expanded, offset, name;
    fields >> kind >> stored >> expanded >> offset >> name;
    kinds[name] = kind;
  }
  // The listing shows archive names: lower case with backslashes. The two pictures that end up as
  // LZSS are the one with repeating noisy rows and the one whose header would not come back
  // unchanged. An empty file has nothing to gain from coding.
  const std::map<std::string, std::string> expectedKinds = {
      {"bg\\sky01.bmp", "spb"},     {"bg\\rows.bmp", "lzss"},
      {"cg\\header.bmp", "lzss"},   {"cg\\odd.bmp", "spb"},
      {"script.txt", "lzss"},       {"se\\noise.wav", "stored"},
      {"cg\\photo.jpg", "stored"},  {"empty.dat", "stored"},
      {"音楽\\テーマ.mid", "lzss"}, {"deep\\a\\b\\c\\file.bin", "lzss"},
  };
  EXPECT_EQ(kinds, expectedKinds) << list.out;

  const std::string out = work.path() + "out";
  const ProgramRun extract = Arc({"extract", archive, out});
  ASSERT_EQ(extract.exitStatus, 0) << extract.err;
  std::map<std::string, std::string> expectedFiles;
  // Extraction gives back the lowered names, so the expected paths are lowered too. This needs
  // source names that stay distinct without their case.
  for (const auto& [name, bytes] : source.files) expectedFiles[Lower(name)] = bytes;
  // Comparing whole maps catches an extra or missing file as well as changed bytes.
  EXPECT_EQ(FilesBelow(out), expectedFiles);
}

TEST(OrvnArc, RewrittenHeadersKeepThePixels) {
  SourceFolder source;
  GameFolder work;
  const std::string archive = work.path() + "arc.orv";
  ASSERT_EQ(Arc({"create", "--rewrite-bmp-headers", archive, source.folder.path()}).exitStatus, 0);
  ASSERT_EQ(Arc({"extract", archive, work.path() + "out"}).exitStatus, 0);
  const std::string original = source.files["cg/header.bmp"];
  const std::string back = Contents(work.path() + "out/cg/header.bmp");
  // This shows that the option took effect. Without it the picture is kept as LZSS and comes back
  // identical.
  EXPECT_NE(back, original);
  EXPECT_EQ(back.substr(54), original.substr(54));
  // The resolution fields start at byte 38, so the sizes, dimensions and depth before them must
  // survive. Together with the pixels from 54 on, this confines the change to bytes 38-53.
  EXPECT_EQ(back.substr(0, 38), original.substr(0, 38));
}

TEST(OrvnArc, TheEngineReadsWhatItWrites) {
  SourceFolder source;
  // The source files lie in another folder, so the engine cannot find them loose here and has to
  // take them from the archive.
  GameFolder game;
  ASSERT_EQ(Arc({"create", game.path() + "arc.orv", source.folder.path()}).exitStatus, 0);
  // The script is never run. The harness just supplies an engine, whose folders and archive mode
  // are set by hand below.
  ScriptHarness harness("*define\ngame\n");
  Engine& engine = *harness.engine;
  engine.life.gameFolder = game.path();
  engine.life.tempFolder = game.path() + "tmp/";
  fs::create_directories(engine.life.tempFolder);
  engine.archives.mode = true;

  for (const auto& [relative, bytes] : source.files) {
    // The name keeps the capitals and forward slashes of the source, while the archive holds
    // bg\sky01.bmp, so the lookup has to bridge both.
    const std::string name = Sjis(relative);  // as a script names it
    ArchiveEntry entry;
    ASSERT_TRUE(FindArchiveEntry(engine, name, entry)) << relative;
    // An SPB entry holds no BMP bytes to compare, so its decoded pixels are matched against those
    // of the source picture.
    if (entry.kind == kArchiveSpb) {
      DibBitmap picture, expected;
      ASSERT_TRUE(DecodeArchivePicture(engine, entry, picture)) << relative;
      ASSERT_TRUE(LoadBmpMemory(expected, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      EXPECT_EQ(picture.pixels, expected.pixels) << relative;
      continue;
    }
    // ReadResource replaces the name with the path of a file that holds the bytes, hence the copy:
    // the name itself must stay unchanged.
    std::string path = name;
    ASSERT_TRUE(ReadResource(engine, path)) << relative;
    EXPECT_EQ(Contents(path), bytes) << relative;
    // Removing the file leaves the archive as the source for the picture decoded next.
    fs::remove(path);
    // The pictures that reach this point are coded as LZSS, and the engine must decode those as
    // pictures too.
    if (relative.size() > 4 && Lower(relative.substr(relative.size() - 4)) == ".bmp") {
      DibBitmap picture;
      EXPECT_TRUE(DecodeArchivePicture(engine, entry, picture)) << relative;
    }
  }
}

TEST(OrvnArc, PlainArchivesForTheOrvunarcEntry) {
  SourceFolder source;
  GameFolder game;
  ASSERT_EQ(Arc({"create", "--plain", game.path() + "data.pak", source.folder.path()}).exitStatus, 0);
  const ProgramRun list = Arc({"list", "--plain", game.path() + "data.pak"});
  ASSERT_EQ(list.exitStatus, 0) << list.err;
  // Searching the whole listing works because no file name in SourceFolder contains either word.
  EXPECT_EQ(list.out.find("lzss"), std::string::npos);
  EXPECT_EQ(list.out.find("spb"), std::string::npos);

  ScriptHarness harness("*define\ngame\n");
  Engine& engine = *harness.engine;
  engine.life.gameFolder = game.path();
  engine.life.tempFolder = game.path() + "tmp/";
  fs::create_directories(engine.life.tempFolder);
  // The entry pairs an archive with a plugin name, separated by a bar. The archive mode is not
  // switched on here, so the files are reached through this entry.
  engine.archives.plugins = {"data.pak|orvunarc.dll"};
  for (const auto& [relative, bytes] : source.files) {
    std::string path = Sjis(relative);
    ASSERT_TRUE(ReadResource(engine, path)) << relative;
    EXPECT_EQ(Contents(path), bytes) << relative;
  }

  ASSERT_EQ(Arc({"extract", "--plain", game.path() + "data.pak", game.path() + "out"}).exitStatus, 0);
  std::map<std::string, std::string> expectedFiles;
  for (const auto& [name, bytes] : source.files) expectedFiles[Lower(name)] = bytes;
  EXPECT_EQ(FilesBelow(game.path() + "out"), expectedFiles);
}

TEST(OrvnArc, ExtractionKeepsEveryFileInsideTheTargetFolder) {
  GameFolder game;
  // The last two entries share a name to settle which one wins: the first is kept and the second
  // does not overwrite it.
  game.write("evil.orv", BuildArchiveBytes({{"..\\escaped.txt", 0, "x"},
                                            {"\\rooted.txt", 0, "x"},
                                            {"sub\\..\\..\\up.txt", 0, "x"},
                                            {"good\\kept.txt", 0, "kept"},
                                            {"good\\kept.txt", 0, "second of the same name"}}));
  // The target lies two levels down on purpose. A file that climbed out of it by one step would
  // land in out/ and show up in the listing of the game folder below.
  const ProgramRun run = Arc({"extract", game.path() + "evil.orv", game.path() + "out/inner"});
  // Refused names make the run fail, yet the good entry is still extracted.
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("escaped.txt"), std::string::npos) << run.err;
  EXPECT_EQ(FilesBelow(game.path()),
            (std::map<std::string, std::string>{{"evil.orv", Contents(game.path() + "evil.orv")},
                                                {"out/inner/good/kept.txt", "kept"}}));
}

TEST(OrvnArc, DamagedArchivesAreReported) {
  GameFolder game;
  const std::string good = BuildArchiveBytes({{"a.txt", 0, "aaaa"}, {"b.txt", 0, "bbbb"}});
  // The cut keeps the 6-byte header, the name a.txt with its terminator, the 13 bytes of fields
  // after it and three bytes of the second entry, so exactly one entry is whole.
  game.write("cut.orv", good.substr(0, 6 + 6 + 13 + 3));
  // The missing two bytes belong to the last file, so the index is intact and b.txt alone is
  // short.
  game.write("short.orv", good.substr(0, good.size() - 2));
  // The second entry claims 1000 bytes from two. Sixteen bits have room for one code, which gives
  // 17 bytes at most.
  game.write("bad.orv", BuildArchiveBytes({{"x.bmp", 1, "not spb"}, {"y.txt", 2, "\xff\xff", 1000}}));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string inError;
  };
  // Status 1 means the work failed and 2 that the command line was wrong. Bad.orv is extracted
  // twice to check one message each time, and the one about y.txt shows that the damaged x.bmp
  // before it does not end the run.
  const std::vector<Case> cases = {
      {{"list", game.path() + "cut.orv"}, 1, "the index ends after 1 of 2 entries"},
      {{"list", game.path() + "missing.orv"}, 1, "cannot read"},
      {{"extract", game.path() + "short.orv", game.path() + "o1"}, 1, "b.txt: the data lies past the end"},
      {{"extract", game.path() + "bad.orv", game.path() + "o2"}, 1, "x.bmp: SPB picture is damaged"},
      {{"extract", game.path() + "bad.orv", game.path() + "o3"}, 1, "y.txt: expanded length is larger"},
      {{}, 2, "no command"},
      {{"pack", "x"}, 2, "unknown command"},
      {{"create", game.path() + "x.orv"}, 2, "create takes"},
      {{"list", "--fast", "x"}, 2, "unknown option"},
      {{"create", game.path() + "x.orv", game.path() + "nofolder"}, 1, "not a folder"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Arc(c.args);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    EXPECT_NE(run.err.find(c.inError), std::string::npos) << run.err;
  }
  // Two of the cases name x.orv as their output, and a failed create must not leave it behind.
  EXPECT_FALSE(fs::exists(game.path() + "x.orv"));
  for (const auto& entry : fs::recursive_directory_iterator(game.path())) // no temporary file is left
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  EXPECT_EQ(Arc({"--help"}).exitStatus, 0);
}

TEST(OrvnArc, NamesThatCannotBeStoredStopTheCreation) {
  GameFolder source, work;
  // Both names become a.txt in the archive. The test needs a file system that tells case apart,
  // since otherwise the second write would replace the first file.
  source.write("A.txt", "1");
  source.write("a.TXT", "2");
  const ProgramRun run = Arc({"create", work.path() + "arc.orv", source.path()});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("two files have the archive name a.txt"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(work.path() + "arc.orv"));
}

TEST(OrvnArc, AnArchiveInsideTheFolderItPacksIsLeftOut) {
  GameFolder game;
  game.write("a.txt", "hello");
  ASSERT_EQ(Arc({"create", game.path() + "arc.orv", game.path()}).exitStatus, 0);
  // In this run the archive is already in the folder when it is scanned, so it would be packed
  // into itself if it were not skipped.
  ASSERT_EQ(Arc({"create", game.path() + "arc.orv", game.path()}).exitStatus, 0);  // again, over the first
  const ProgramRun list = Arc({"list", game.path() + "arc.orv"});
  EXPECT_EQ(list.out.find("arc.orv"), std::string::npos) << list.out;
  // Guards the check above, which an empty listing would also pass.
  EXPECT_NE(list.out.find("a.txt"), std::string::npos) << list.out;
}

}  // namespace

namespace {

TEST(OrvnArc, DamagedArchivesNeverEscapeOrCrashTheExtraction) {
  SourceFolder source;
  GameFolder work;
  const std::string archive = work.path() + "arc.orv";
  // The tool's functions are called directly here, not through the program, so a crash in them
  // would end this test run.
  ASSERT_TRUE(CreateArchive(archive, source.folder.path(), PackOptions{}).ok);
  const std::string good = Contents(archive);
  std::mt19937 random(77);
  for (int round = 0; round < 150; ++round) {
    std::string damaged = good;
    // Odd rounds are shortened as well as altered, even rounds keep their full length.
    if (round % 2) damaged.resize(random() % damaged.size());
    // About half of the changes fall in the first 300 bytes, which hold the whole index of these
    // ten files. Spread evenly, nearly all of them would hit file data and leave names, offsets
    // and lengths untouched.
    for (int i = 0; i < 6; ++i)
      damaged[(random() % 2 ? random() % 300 : random()) % damaged.size()] = char(random());
    work.write("arc.orv", damaged);
    std::string listing;
    // The results of listing and extraction are ignored: damage may go unnoticed or be reported,
    // and either is accepted.
    ListArchive(archive, false, listing);
    // Each round has its own folder directly below work, so a file that climbs one level out
    // appears beside the archive, where the loop at the end looks.
    const std::string out = work.path() + "out" + std::to_string(round);
    ExtractArchive(archive, false, out);
  }
  for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
    const std::string relative = fs::relative(entry.path(), work.path()).generic_string();
    // Searching backwards from position 0 is a test for the prefix.
    EXPECT_TRUE(relative == "arc.orv" || relative.rfind("out", 0) == 0) << relative;
  }
}

}  // namespace
