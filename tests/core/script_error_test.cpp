// The script-error report: the message, the "N.txt line:L" header and the
// excerpt of the lines before the script position, and the box it ends in.
#include "core/script_error.h"

#include <gtest/gtest.h>

#include <string>

#include "core/script.h"
#include "tests/support/game_fixture.h"

namespace {

TEST(ScriptErrorReport, SingleFileHeaderAndExcerpt) {
  GameFolder game;
  game.script("*define\ngame\n*start\nfoo\n");
  InProcessRun run = RunInProcess(game);
  const auto& box = ErrorBox(run);
  EXPECT_EQ(box.caption, Sjis("構文エラー"));
  EXPECT_EQ(box.text, Sjis("不正な命令\"foo\"です。") + "\n\n0.txt line:4\n\n|game\n|*start\n>foo");
}

TEST(ScriptErrorReport, ExcerptShowsOnlyTheTwoPreviousLines) {
  GameFolder game;
  game.script("*define\ngame\n*start\n;one\n;two\n;three\n  bad 1\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(ErrorBox(run).text,
            Sjis("不正な命令\"bad\"です。") + "\n\n0.txt line:7\n\n|;two\n|;three\n>  bad ");
}

TEST(ScriptErrorReport, NearTheStartTheExcerptBeginsAtTheFirstByte) {
  struct Case {
    const char* script;
    const char* caption;
    std::string text;
  };
  const Case cases[] = {
      // two newlines before the position
      {"*define\n\nfoo\n", "構文エラー", "不正な命令\"foo\"です。\n\n0.txt line:3\n*define\n|\n>foo"},
      // one newline before it
      {"*define\nfoo\n", "構文エラー", "不正な命令\"foo\"です。\n\n0.txt line:2\n*define\n>foo"},
      {"*define\n「台詞」\n", "定義ブロックエラー",
       "*defineブロックには、表示文はおけません。\n\n0.txt line:2\n*define\n>"},
      // an empty script fails at the jump to the define block, where the label scan left the
      // cursor: on the final NUL, after the newline appended to the empty file
      {"", "ラベルエラー", "ラベル*defineは存在しません\n\n0.txt line:2\n\n>"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.script(c.script);
    InProcessRun run = RunInProcess(game);
    const auto& box = ErrorBox(run);
    EXPECT_EQ(box.caption, Sjis(c.caption)) << c.script;
    EXPECT_EQ(box.text, Sjis(c.text)) << c.script;
  }
}

TEST(ScriptErrorReport, ErrorInTheThirdLineOfFile2) {
  GameFolder game;
  game.write("0.txt", "*define\ngame\n");
  game.write("1.txt", "*start\n");
  game.write("2.txt", ";a\n;b\nfoo\n");
  InProcessRun run = RunInProcess(game);
  // The excerpt crosses into the newline appended after 1.txt.
  EXPECT_EQ(ErrorBox(run).text, Sjis("不正な命令\"foo\"です。") + "\n\n2.txt line:3\n\n|;a\n|;b\n>foo");
}

TEST(ScriptErrorReport, ErrorInFile3WithFile2Missing) {
  GameFolder game;
  game.write("0.txt", "*define\ngame\n");
  game.write("1.txt", "*start\n");
  // (%x alone is text: a '%' that reads as no reference is shown.)
  game.write("3.txt", "\r\n%%x\r\n");
  InProcessRun run = RunInProcess(game);
  const auto& box = ErrorBox(run);
  EXPECT_EQ(box.caption, Sjis("構文エラー"));
  EXPECT_EQ(ErrorText(box.text), Sjis("数字がくるべきところに数字がありません。"));
  EXPECT_NE(box.text.find("\n\n3.txt line:2\n"), std::string::npos) << Utf8(box.text);
}

TEST(ScriptErrorReport, PositionsAtFileBoundaries) {
  GameFolder game;
  game.write("0.txt", "ab\ncd");    // 0..4, appended newline at 5
  game.write("2.txt", "ef\n\ngh");  // 6..11, appended newline at 12
  FolderEngine f(game);
  LoadScript(*f.engine);
  struct Case {
    int32_t position;
    int file, line;
  };
  const Case cases[] = {
      {0, 0, 1}, {2, 0, 1}, {3, 0, 2},  {5, 0, 2},  // the appended newline still belongs to its file
      {6, 2, 1}, {9, 2, 2}, {10, 2, 3}, {12, 2, 3}, {13, 2, 4},  // 13 is the final NUL
  };
  for (const Case& c : cases) {
    int file = -1, line = -1;
    LocateScriptPosition(f.engine->script, c.position, file, line);
    EXPECT_EQ(file, c.file) << c.position;
    EXPECT_EQ(line, c.line) << c.position;
  }
  EXPECT_EQ(ScriptPositionReport(*f.engine, 10), "2.txt line:3\n\n|ef\n|\n>");
  EXPECT_EQ(ScriptPositionReport(*f.engine, 7), "2.txt line:1\nab\n|cd\n>e");
}

TEST(ScriptErrorReport, MessageTextAndFormatting) {
  ScriptHarness h("*a\nxyz\n");
  h.engine->script.cursor = 5;
  try {
    ScriptFailWith(*h.engine, "ラベルエラー", "ラベル*%sは存在しません", Sjis("名前"));
    ADD_FAILURE() << "no throw";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.caption, Sjis("ラベルエラー"));
    EXPECT_EQ(e.message, Sjis("ラベル*名前は存在しません") + "\n\n0.txt line:2\n*a\n>xy");
  }
  EXPECT_EQ(FormatMessage("a%sb", "X"), "aXb");
  EXPECT_EQ(FormatMessage("no format", "X"), "no format");
  EXPECT_EQ(FormatMessage("%s", "%s"), "%s");
}

TEST(ScriptErrorReport, VeryLongLinesAreShortenedAtACharacterBoundary) {
  std::string line;
  for (int i = 0; i < 20000; ++i) line += "あ";
  ScriptHarness h(";\n" + line + "\n");
  const int32_t position = h.engine->script.length - 1;  // the end of the long line
  const std::string report = ScriptPositionReport(*h.engine, position);
  EXPECT_EQ(report.compare(0, 13, "0.txt line:2\n"), 0);
  EXPECT_LT(report.size(), 20000u);
  const std::string tail = Sjis("ああああ");
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  // What is kept starts on a character: it converts without replacement characters.
  EXPECT_EQ(Utf8(report.substr(13)).find("\xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
