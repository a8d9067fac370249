// Script sources: numbered text files, the two scrambled files, their
// precedence, the length limit and the 800 x 600 screen line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/script.h"
#include "tests/support/game_fixture.h"
#include "tests/support/memory_limit.h"

namespace fs = std::filesystem;

namespace {

// Writes known bytes under the script names, calls LoadScript and compares the joined buffer with
// what that source should give. Numbered files are joined with a newline after each, and their
// ends are recorded in fileEnds; the two scrambled sources are single files, which the helpers
// here build with the same XOR that the loader undoes. Comparisons go by the script's length and
// not up to a NUL, since a loaded script may contain NUL bytes. The last tests run a whole game,
// to follow the ;mode800 line through to the window, the display surface and a screenshot.
std::string Loaded(const Engine& e) { return std::string(e.script.buffer.data(), e.script.length); }

// XOR undoes itself, so applying the loader's key to plain text gives a file that loads as that
// text. The key starts over every keyLength bytes: with a length of 5, byte 5 uses key[0] again.
// keyLength must not be 0.
std::string Xor(const std::string& plain, const unsigned char* key, size_t keyLength) {
  std::string out = plain;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % keyLength]);
  return out;
}

// The key length is written out as 5, so a key of another size means changing this line too.
std::string SecretFile(const std::string& plain) { return Xor(plain, kSecretScriptKey.data(), 5); }
// A single byte serves as a key of length 1: i % 1 is 0 for all i, so the whole file gets the same
// value.
std::string ScrambledFile(const std::string& plain) { return Xor(plain, &kScrambleByte, 1); }

TEST(LoadScript, NumberedFilesInTextMode) {
  GameFolder game;
  // CR before LF is dropped, a lone CR and a CR at the end stay, Ctrl-Z ends the file.
  game.write("0.txt",
             "a\r\nb\rc\r\n\x1A"
             "after the end\n");
  game.write("1.txt", "x\r");
  FolderEngine f(game);
  LoadScript(*f.engine);
  // 0.txt is cut at Ctrl-Z after "c\n" and then gets the loader's newline, hence the two in a row.
  // The "\r\n" at the end is no pair from the file: 1.txt ends in a lone CR, and the newline was
  // added after the conversion.
  EXPECT_EQ(Loaded(*f.engine), "a\nb\rc\n\nx\r\n");
  // The NUL behind the text is not counted in length.
  EXPECT_EQ(f.engine->script.buffer[f.engine->script.length], '\0');
  EXPECT_EQ(f.engine->script.source, ScriptSource::NumberedFiles);
}

TEST(LoadScript, NumberedFilesWithGapsAndEmptyFiles) {
  GameFolder game;
  game.write("0.txt", "zero\n");
  game.write("1.txt", "");  // still contributes its newline
  game.write("3.txt", "three");
  game.write("99.txt", "last");
  // The names run from 0 to 99 without leading zeros, so neither this file nor 04.txt is picked
  // up.
  game.write("100.txt", "not read");
  game.write("04.txt", "not read either");
  FolderEngine f(game);
  LoadScript(*f.engine);
  const ScriptState& s = f.engine->script;
  EXPECT_EQ(Loaded(*f.engine), "zero\n\n\nthree\nlast\n");
  // An entry is the offset of the newline added after that file. "zero\n" fills 0 to 4, so its
  // added newline is at 5; the empty 1.txt has nothing but its newline, at 6; "three" fills 7 to
  // 11 and ends at 12; "last" fills 13 to 16 and ends at 17.
  EXPECT_EQ(s.fileEnds[0], 5);
  EXPECT_EQ(s.fileEnds[1], 6);
  EXPECT_EQ(s.fileEnds[2], kFileEndMissing);
  EXPECT_EQ(s.fileEnds[3], 12);
  EXPECT_EQ(s.fileEnds[4], kFileEndMissing);
  EXPECT_EQ(s.fileEnds[98], kFileEndMissing);
  EXPECT_EQ(s.fileEnds[99], 17);
  EXPECT_EQ(s.length, 18);
  for (int n : {0, 1, 3, 99}) EXPECT_EQ(s.buffer[s.fileEnds[n]], '\n') << n;
}

TEST(LoadScript, SecretFileUsesTheFiveByteKeyCyclically) {
  GameFolder game;
  // Twelve bytes cover the key more than twice; no line-end conversion, no Ctrl-Z end.
  const std::string plain =
      "*define\r\n\x1A"
      "ab\xFF";
  game.write("orvn_sec.dat", SecretFile(plain));
  FolderEngine f(game);
  LoadScript(*f.engine);
  EXPECT_EQ(f.engine->script.source, ScriptSource::SecretFile);
  EXPECT_EQ(Loaded(*f.engine), plain + "\n");
  // The single file is recorded as file 0. Its end is the offset where the newline was added,
  // right behind the decoded text, and entry 1 is marked missing.
  EXPECT_EQ(f.engine->script.fileEnds[0], static_cast<int32_t>(plain.size()));
  EXPECT_EQ(f.engine->script.fileEnds[1], kFileEndMissing);
}

TEST(LoadScript, SecretFileKeyBytes) {
  // The file's first five bytes decode with 79 57 0D 80 04, the sixth with 79 again.
  GameFolder game;
  // The key bytes are spelled out and not taken from the constant, so a changed constant fails
  // here. A byte XORed with itself is 0, which is why this file has to decode to six NULs.
  game.write("orvn_sec.dat", std::string("\x79\x57\x0D\x80\x04\x79", 6));
  FolderEngine f(game);
  LoadScript(*f.engine);
  EXPECT_EQ(Loaded(*f.engine), std::string(6, '\0') + "\n");
}

TEST(LoadScript, ScrambledFileUsesTheScrambleByte) {
  GameFolder game;
  const std::string plain = Sjis("*define\r\n日本語\n");
  game.write("orvtext.dat", ScrambledFile(plain));
  FolderEngine f(game);
  LoadScript(*f.engine);
  EXPECT_EQ(f.engine->script.source, ScriptSource::ScrambledFile);
  // plain still contains its CR LF, so the match also shows that line ends are left alone in this
  // source.
  EXPECT_EQ(Loaded(*f.engine), plain + "\n");
  GameFolder raw;
  raw.write("orvtext.dat", "\x84\xC4");
  FolderEngine g(raw);
  LoadScript(*g.engine);
  // 0x84 decodes to 0, and 0xC4 XOR 0x84 is 0x40, the '@'. The explicit length of 3 is needed
  // because the text starts with a NUL.
  EXPECT_EQ(Loaded(*g.engine), std::string("\0@\n", 3));
}

TEST(LoadScript, SourcePrecedence) {
  struct Case {
    bool text0, text1, secret, scrambled;
    std::string expected;
  };
  // The first three rows take away the winner of the row before, which gives the order 0.txt,
  // orvn_sec.dat, orvtext.dat. With no source at all the script is empty, and LoadScript does not
  // throw.
  const Case cases[] = {
      {true, false, true, true, "numbered\n"},
      {false, false, true, true, "secret\n"},
      {false, false, false, true, "scrambled\n"},
      {false, true, false, true, "scrambled\n"},  // without 0.txt the numbered files are not chosen
      {false, true, false, false, "one\n"},       // the fallback tries all numbers again
      {false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    GameFolder game;
    if (c.text0) game.write("0.txt", "numbered");
    if (c.text1) game.write("1.txt", "one");
    if (c.secret) game.write("orvn_sec.dat", SecretFile("secret"));
    if (c.scrambled) game.write("orvtext.dat", ScrambledFile("scrambled"));
    FolderEngine f(game);
    LoadScript(*f.engine);
    EXPECT_EQ(Loaded(*f.engine), c.expected) << c.text0 << c.text1 << c.secret << c.scrambled;
  }
}

TEST(LoadScript, FileNamesAreFoundWithoutRegardToCase) {
  GameFolder game;
  game.write("ORVN_SEC.DAT", SecretFile("upper"));
  FolderEngine f(game);
  LoadScript(*f.engine);
  EXPECT_EQ(Loaded(*f.engine), "upper\n");
}

TEST(LoadScript, LengthLimit) {
  const std::string tooLong = Sjis("シナリオが長すぎます。");
  struct Case {
    const char* name;
    size_t firstSize;
    size_t secondSize;  // 0: no 1.txt
    bool fails;
  };
  // The limit includes the newline added per file and leaves one byte of the 0x500000 for the
  // final NUL. 0x4FFFFE + 1 = 0x4FFFFF fits, 0x4FFFFF + 1 = 0x500000 does not. In the last row
  // 0x300000 + 1 + 0x1FFFFD + 1 comes to 0x4FFFFF again.
  const Case cases[] = {
      {"text plus newline just below the buffer", 0x4FFFFE, 0, false},
      {"text plus newline fill the buffer", 0x4FFFFF, 0, true},
      {"far beyond the buffer", 0x600000, 0, true},
      {"two files whose sum is too long", 0x300000, 0x200000, true},
      {"two files that fit with their newlines", 0x300000, 0x1FFFFD, false},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.write("0.txt", std::string(c.firstSize, ';'));
    if (c.secondSize) game.write("1.txt", std::string(c.secondSize, ';'));
    FolderEngine f(game);
    // A marker that matches no real caption, so that after the try block e also tells whether
    // LoadScript threw.
    ScriptError e{"<no error>", "<no error>", ""};
    try {
      LoadScript(*f.engine);
    } catch (const ScriptError& error) {
      e = error;
    }
    if (c.fails) {
      EXPECT_EQ(e.caption, Sjis("エラー")) << c.name;
      EXPECT_EQ(ErrorText(e), tooLong) << c.name;
      // Even after a refusal the length must stay inside the buffer, because the engine still
      // holds this script state.
      EXPECT_LT(f.engine->script.length, kScriptBufferSize) << c.name;
    } else {
      EXPECT_EQ(e.caption, "<no error>") << c.name;
      EXPECT_EQ(static_cast<size_t>(f.engine->script.length),
                c.firstSize + 1 + (c.secondSize ? c.secondSize + 1 : 0))
          << c.name;
    }
    EXPECT_EQ(f.engine->script.buffer.size(), static_cast<size_t>(kScriptBufferSize)) << c.name;
  }
}

TEST(LoadScript, ScrambledFileTooLong) {
  GameFolder game;
  // These bytes decode to NULs, so the test also shows that the limit counts bytes and not the
  // text up to a first NUL.
  game.write("orvtext.dat", std::string(0x500000, '\x84'));
  FolderEngine f(game);
  try {
    LoadScript(*f.engine);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(ErrorText(e), Sjis("シナリオが長すぎます。"));
  }
}

// What a game folder may hold at a script file's name instead of a file: a
// folder, a FIFO, a device through a link. Each is a missing file (the next
// source is tried), never an abort, a hang or a read without end.
TEST(LoadScript, WhatIsNotARegularFileIsMissing) {
  struct Case {
    const char* name;
    std::function<void(GameFolder&)> make;
    std::string loaded;
  };
  // This helper and the next ones return a closure, because the folder to work on does not exist
  // until the loop below creates it for its case.
  auto folder = [](const char* name) {
    return [name](GameFolder& g) { fs::create_directory(g.path() + name); };
  };
  auto fifo = [](const char* name) {
    // Opening a FIFO to read normally blocks until a writer appears, so a loader that simply
    // opened the name would hang here.
    return [name](GameFolder& g) { ASSERT_EQ(mkfifo((g.path() + name).c_str(), 0600), 0); };
  };
  auto zero = [](const char* name) {
    // The device behind the link delivers zero bytes without end, so a loader that read until end
    // of file would not come back.
    return [name](GameFolder& g) { fs::create_symlink("/dev/zero", g.path() + name); };
  };
  auto also = [](std::function<void(GameFolder&)> first, const char* name, std::string bytes) {
    // Captures by copy, since the parameters of also are gone by the time the closure runs.
    return [=](GameFolder& g) {
      first(g);
      g.write(name, bytes);
    };
  };
  // A folder called 0.txt does not select the numbered files, so orvtext.dat is taken. In the FIFO
  // row no scrambled file exists either, and 1.txt is found by the fallback that tries all
  // numbers.
  const Case cases[] = {
      {"0.txt a folder", folder("0.txt"), ""},
      {"0.txt a folder, orvtext.dat taken", also(folder("0.txt"), "orvtext.dat", ScrambledFile("s")), "s\n"},
      {"5.txt a folder beside 0.txt", also(folder("5.txt"), "0.txt", "a"), "a\n"},
      {"orvtext.dat a folder", folder("orvtext.dat"), ""},
      {"orvn_sec.dat a folder, orvtext.dat taken",
       also(folder("orvn_sec.dat"), "orvtext.dat", ScrambledFile("t")), "t\n"},
      {"0.txt a FIFO beside 1.txt", also(fifo("0.txt"), "1.txt", "b"), "b\n"},
      {"orvtext.dat a FIFO", fifo("orvtext.dat"), ""},
      {"orvn_sec.dat a FIFO", fifo("orvn_sec.dat"), ""},
      {"0.txt a link to /dev/zero", zero("0.txt"), ""},
      {"orvtext.dat a link to /dev/zero", zero("orvtext.dat"), ""},
      {"orvn_sec.dat a link to /dev/zero", zero("orvn_sec.dat"), ""},
  };
  for (const Case& c : cases) {
    GameFolder game;
    c.make(game);
    FolderEngine f(game);
    try {
      LoadScript(*f.engine);
    } catch (const ScriptError& e) {
      ADD_FAILURE() << c.name << ": " << ErrorText(e);
    }
    EXPECT_EQ(Loaded(*f.engine), c.loaded) << c.name;
  }
}

// Reading stops at the limit: a 2 GB sparse file is refused at once, and
// CR-LF pairs are read far enough to fill the buffer exactly.
TEST(LoadScript, AHugeFileIsRefusedAtTheLimit) {
  for (const char* name : {"0.txt", "orvtext.dat", "orvn_sec.dat"}) {
    GameFolder game;
    const int fd = open((game.path() + name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Extends the empty file to 2 GiB without writing data. The cast comes before the shift,
    // because 2 << 30 does not fit a 32-bit int.
    ASSERT_EQ(ftruncate(fd, off_t(2) << 30), 0);
    close(fd);
    // Within 1 GiB of address space: a loader that took the whole file in fails.
    EXPECT_TRUE(PassesWithinAddressSpace(size_t(1) << 30, [&] {
      FolderEngine f(game);
      try {
        LoadScript(*f.engine);
      } catch (const ScriptError& e) {
        // Only the length error passes; another message, or a load that succeeds, gives false.
        return ErrorText(e) == Sjis("シナリオが長すぎます。");
      }
      return false;
    })) << name;
  }
  std::string pairs;
  // 0x4FFFFE pairs take 0x9FFFFC bytes on disk but shrink to 0x4FFFFE newlines. With the added one
  // that makes 0x4FFFFF, the largest length allowed, so the limit has to apply after the
  // conversion.
  for (int i = 0; i < 0x4FFFFE; ++i)
    pairs += "\r\n";
  GameFolder game;
  game.write("0.txt", pairs);
  FolderEngine f(game);
  LoadScript(*f.engine);
  EXPECT_EQ(f.engine->script.length, 0x4FFFFF);
}

// Width and height of a PNG file, from its header.
void PngSize(const std::string& png, int& width, int& height) {
  // PNG stores numbers with the high byte first. The casts keep bytes from 0x80 up from being
  // sign-extended and spoiling the OR.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // The 8-byte signature and the length and type of the first chunk, 4 bytes each, put the width
  // at offset 16 and the height at 20. A file shorter than 24 bytes gives 0, which fails the size
  // checks.
  width = png.size() >= 24 ? be32(16) : 0;
  height = png.size() >= 24 ? be32(20) : 0;
}

TEST(ScreenMode, Mode800LineSelects800x600) {
  struct Case {
    const char* first;
    int width, height;
  };
  const Case cases[] = {
      {";mode800\n", 800, 600}, {";mode800 the rest is a comment\n", 800, 600},
      {";mode640\n", 640, 480}, {" ;mode800\n", 640, 480},   // must be the very first bytes
      {";MODE800\n", 640, 480}, {"\n;mode800\n", 640, 480},  // later in the script it is only a comment
  };
  for (const Case& c : cases) {
    GameFolder game;
    // Each script holds a second ;mode800 further down, so a 640 result shows that a later one has
    // no effect.
    game.write("0.txt", std::string(c.first) + "*define\ngame\n*start\n;mode800\nend\n");
    InProcessRun run = RunInProcess(game);
    EXPECT_EQ(run.reason, EndReason::End) << c.first;
    EXPECT_TRUE(run.platform->boxes().empty()) << c.first;
    EXPECT_EQ(run.engine->window.screenWidth, c.width) << c.first;
    EXPECT_EQ(run.engine->window.screenHeight, c.height) << c.first;
    const FrameView picture = run.platform->windowPicture();
    EXPECT_EQ(picture.width, c.width) << c.first;
    EXPECT_EQ(picture.height, c.height) << c.first;
    EXPECT_EQ(run.engine->screen.display.bitmap.width, c.width) << c.first;
    EXPECT_EQ(run.engine->screen.display.bitmap.height, c.height) << c.first;
    const std::string png = game.path() + "shot.png";
    ASSERT_TRUE(run.platform->writeScreenshot(png)) << c.first;
    int w = 0, h = 0;
    PngSize(game.read("shot.png"), w, h);
    EXPECT_EQ(w, c.width) << c.first;
    EXPECT_EQ(h, c.height) << c.first;
  }
}

// The file on disk does not begin with the readable text, so the screen line must be looked for
// after unscrambling.
TEST(ScreenMode, Mode800FromAScrambledFile) {
  GameFolder game;
  game.write("orvtext.dat", ScrambledFile(";mode800\n*define\ngame\n*start\nend\n"));
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.platform->windowPicture().width, 800);
  EXPECT_EQ(run.platform->windowPicture().height, 600);
}

}  // namespace
