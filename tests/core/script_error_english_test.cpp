// The English line every script error gives the author ("0.txt:11: unknown
// command \"bgg\""), the start's words on a script saved as UTF-8 and on a
// define block without game, and the encoding classifier behind them.
#include <gtest/gtest.h>

#include <string>

#include "core/main_loop.h"
#include "core/script_encoding.h"
#include "core/script_error.h"
#include "core/script_error_english.h"
#include "core/start_checks.h"
#include "tests/support/game_fixture.h"

namespace {

// The English line of the error a run of the game folder ends in.
std::string EnglishLineOf(const GameFolder& game) {
  // Works without RunEngine, so the ScriptError arrives here with its english text and not as a
  // box. If PrepareRun returns false, the loop is skipped and the result is the same marker as for
  // a run that ends normally; none of the expected lines equals it.
  FolderEngine f(game);
  try {
    if (PrepareRun(*f.engine)) RunGameLoop(*f.engine);
  } catch (const ScriptError& error) {
    return error.english;
  }
  return "<no error>";
}

TEST(EnglishScriptErrors, EachClassOfErrorNamesItsFileLineAndCause) {
  struct Case {
    const char* name;
    std::string script; // UTF-8, written as CP932
    const char* english;
  };
  const std::string head = "*define\ngame\n*start\n";
  const Case cases[] = {
      {"unknown command, with the nearest name", head + "bgg \"x.bmp\",1\n",
       "0.txt:4: unknown command \"bgg\" (did you mean \"bg\"?)"},
      {"unknown command with nothing near", head + "qqqqqqqq\n", "0.txt:4: unknown command \"qqqqqqqq\""},
      {"a define-only command after game", head + "versionstr \"a\",\"b\"\n",
       "0.txt:4: \"versionstr\" belongs in the define block (before game)"},
      {"a run-only command in the define block", "*define\nclick\ngame\n*start\nend\n",
       "0.txt:2: \"click\" cannot be used in the define block (only after game)"},
      {"a jump to a missing label", head + "goto *nowhere\n", "0.txt:4: label *nowhere does not exist"},
      {"a number where a string belongs", head + "mov $1,\n", "0.txt:4: a string was expected here"},
      {"a missing number", head + "mov %1,\n", "0.txt:4: a number was expected here"},
      {"return without gosub", head + "return\n", "0.txt:4: return without a gosub"},
      {"division by zero", head + "mov %1,4\ndiv %1,0\n", "0.txt:5: division by zero"},
      {"a missing picture", head + "bg \"nothere.bmp\",1\n", "0.txt:4: cannot open file nothere.bmp"},
      {"an effect never defined", head + "bg white,7\n", "0.txt:4: effect number not defined by effect"},
      {"text in the define block", "*define\n「せりふ」\ngame\n",
       "0.txt:2: text cannot be shown in the define block (a run-only command, a text line, or no game to "
       "end "
       "the block?)"},
      {"running past the end", head + "mov %1,1\n",
       "0.txt:6: the script ran past its last line (a missing end, goto or return?)"},
      {"the first parameter is no variable", head + "add 3,4\n",
       "0.txt:4: the first parameter of add must be a number or string variable"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.script(c.script);
    EXPECT_EQ(EnglishLineOf(game), c.english) << c.name;
  }
}

TEST(EnglishScriptErrors, AnErrorInALaterFileNamesThatFile) {
  GameFolder game;
  game.write("0.txt", "*define\ngame\n*start\ngoto *two\n");
  game.write("1.txt", "*two\n\nbgg\n");
  EXPECT_EQ(EnglishLineOf(game), "1.txt:3: unknown command \"bgg\" (did you mean \"bg\"?)");
}

// The first two messages pass through unchanged behind a translated caption. The third is
// rewritten whole, with the dimension, the largest index and the given index carried over from the
// message.
TEST(EnglishScriptErrors, AMessageTheTableDoesNotKnowKeepsTheCaptionsMeaning) {
  EXPECT_EQ(EnglishErrorText("構文エラー", "何か別のこと"), "syntax error: 何か別のこと");
  EXPECT_EQ(EnglishErrorText("AVI Error 1", "No such file"), "video: No such file");
  EXPECT_EQ(EnglishErrorText("エラー", "配列の添字が宣言された範囲を超えています（第2次元 最大値5 指定値9）"),
            "array index out of range (dimension 2: largest 5, given 9)");
}

// Runs the program with a command line, so that the exit status and the order of the lines on the
// error output are checked as a user would see them.
TEST(EnglishScriptErrors, TheProgramWritesTheLineBeforeTheBoxLine) {
  GameFolder game;
  game.script("*define\ngame\n*start\n\nbgg\n");
  ProgramRun run = RunProgram({"--headless", game.path()});
  EXPECT_EQ(run.exitStatus, 1);
  // rfind with position 0 can match at the first byte only, which makes this a prefix test: the
  // words behind "box: " are left open.
  EXPECT_EQ(run.err.rfind("orvn: 0.txt:5: unknown command \"bgg\" (did you mean \"bg\"?)\nbox: ", 0), 0u)
      << run.err;
}

TEST(ScriptStartChecks, AUtf8ScriptStopsTheStartWithPlainWords) {
  GameFolder game;
  game.write("0.txt", "*define\ngame\n*start\n「こんにちは」\\\nend\n"); // written as UTF-8 bytes
  ProgramRun run = RunProgram({"--headless", game.path()});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err.rfind("orvn: 0.txt looks like UTF-8: save it as Shift-JIS (CP932)\nbox: orvn\t", 0), 0u)
      << run.err;
  // These characters come from the row-overflow message. Their absence shows that the run was
  // stopped for its encoding and did not first try to lay the text out.
  EXPECT_EQ(run.err.find("はみ出"), std::string::npos) << run.err;
}

TEST(ScriptStartChecks, ABadByteIsReportedAndTheGamePlays) {
  GameFolder game;
  game.write("0.txt", "*define\ngame\n*start\n;\x81\x20\nend\n");
  ProgramRun run = RunProgram({"--headless", game.path()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Comparing the whole output also proves that no box line follows the warning.
  EXPECT_EQ(run.err, "orvn: 0.txt:4: byte 0x81 is not Shift-JIS (CP932) text\n");
}

TEST(ScriptStartChecks, ADefineBlockWithoutGameIsNamedAtTheStart) {
  GameFolder game;
  game.script(";title\n*define\nversionstr \"a\",\"b\"\n*start\n「はじめ」\\\nend\n");
  ProgramRun run = RunProgram({"--headless", game.path()});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err.rfind("orvn: 0.txt:2: the define block has no game: end it with game before *start\n", 0),
            0u)
      << run.err;
  // A game after a colon, in another case or after blanks counts; in a comment or a word it does not.
  struct Case {
    const char* script;
    bool hasGame;
  };
  // A colon starts a new statement, but not inside a comment: the game in ";x:game" does not
  // count, whereas the one in "mov %1,1:GAME" does.
  const Case cases[] = {{"*define\nmov %1,1:GAME\n", true},
                        {"*define\n  game\n", true},
                        {"*define\n;game\n", false},
                        {"*define\ngamex\n", false},
                        {"*define\nmov %1,1 ;x:game\n", false},
                        {"*define\ngame", true}};
  for (const Case& c : cases) {
    ScriptHarness h(c.script, false);
    EXPECT_EQ(ScriptHasGameStatement(h.engine->script), c.hasGame) << c.script;
  }
}

TEST(ScriptEncodingCheck, ClassifiesTheBytesOfAScript) {
  struct Case {
    const char* name;
    std::string bytes;
    ScriptEncoding encoding;
    // Offset of the first byte that does not fit CP932, or -1 if all do. It is worked out apart
    // from the verdict, so a UTF-8 script can have one too.
    int32_t badOffset;
  };
  // In "\xe3\x80\x80x" the bytes e3 80 form a pair and the second 80 is refused, hence offset 2.
  // For a bad trail byte the offset is that of the lead byte, 1 in "a\x82\x0a". The overlong form
  // is no valid UTF-8, because e0 must be followed by a0 or higher, but it reads as the pairs e0
  // 81 and 81 40.
  const Case cases[] = {
      {"plain ASCII", "*define\ngame\n", ScriptEncoding::ShiftJis, -1},
      {"Shift-JIS kana and kanji", "\x82\xa0\x8a\xbf\n", ScriptEncoding::ShiftJis, -1},
      {"half-width kana", "\xb1\xb2\xb3", ScriptEncoding::ShiftJis, -1},
      // "あい" in UTF-8 also passes as three Shift-JIS pairs: still UTF-8
      {"UTF-8 that passes as CP932 pairs", "\xe3\x81\x82\xe3\x81\x84", ScriptEncoding::Utf8, -1},
      {"UTF-8 with a byte CP932 refuses", "\xe3\x80\x80x", ScriptEncoding::Utf8, 2},
      {"a lead byte at the end", "ab\x82", ScriptEncoding::NotShiftJis, 2},
      {"a bad trail byte", "a\x82\x0a", ScriptEncoding::NotShiftJis, 1},
      {"0x80 alone", "\x80", ScriptEncoding::NotShiftJis, 0},
      {"an overlong UTF-8 form is not UTF-8", "\xe0\x81\x81\x40", ScriptEncoding::ShiftJis, -1},
  };
  for (const Case& c : cases) {
    const EncodingVerdict v = ClassifyScriptBytes(c.bytes);
    EXPECT_EQ(v.encoding, c.encoding) << c.name;
    EXPECT_EQ(v.badOffset, c.badOffset) << c.name;
  }
}

} // namespace
