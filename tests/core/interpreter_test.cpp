// The interpreter step: statement kinds, define mode against run mode,
// command dispatch, the voice shortcuts and the assembly of text lines.
#include "core/interpreter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "tests/support/game_fixture.h"

namespace {

// Runs the interpreter in the mode from the start of the harness script.
void Interpret(ScriptHarness& h, RunMode mode) { RunInterpreter(*h.engine, mode); }

void ExpectErrors(const std::vector<ScriptErrorCase>& cases, RunMode mode) {
  ExpectScriptErrors(cases, true, [mode](ScriptHarness& h) { Interpret(h, mode); });
}

TEST(DefineMode, RunOnlyCommandsAndTextAreErrors) {
  const std::vector<ScriptErrorCase> cases = {
      {"*define\nbg black,1\ngame\n", "構文エラー", "不正な命令\"bg\"です。"},
      {"*define\nreset\n", "構文エラー", "不正な命令\"reset\"です。"},
      {"*define\nnosuch\n", "構文エラー", "不正な命令\"nosuch\"です。"},
      {"*define\nNoSuch\n", "構文エラー", "不正な命令\"nosuch\"です。"},
      // the voice shortcuts exist in run mode only
      {"*define\ndv001\n", "構文エラー", "不正な命令\"dv001\"です。"},
      {"*define\nv001\n", "構文エラー", "不正な命令\"v001\"です。"},
      {"*define\n「台詞」\n", "定義ブロックエラー", "*defineブロックには、表示文はおけません。"},
      {"*define\n123\n", "定義ブロックエラー", "*defineブロックには、表示文はおけません。"},
      {"*define\n%0\n", "定義ブロックエラー", "*defineブロックには、表示文はおけません。"},
      // without game the block runs on to the end of the script
      {"*define\n;no game\n", "スクリプトエラー", "ファイルの終端に達しました。"},
      {"*start\ngame\n", "ラベルエラー", "ラベル*defineは存在しません"},
  };
  ExpectErrors(cases, RunMode::Define);
}

TEST(DefineMode, EndsAtGame) {
  ScriptHarness h("*define\n:~ \t;comment\n*inner\nversionstr \"a\",\"b\" : game : nosuch\n");
  Interpret(h, RunMode::Define);
  EXPECT_EQ(h.engine->life.defineEnded, 1);
  EXPECT_EQ(h.rest(), ": nosuch\n");  // stops right after game
  EXPECT_EQ(h.engine->menu.versionText1, "a");
  // Labels in the block are only logged: the define jump and the label line.
  const auto& log = h.engine->logs.labelLog.entries;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "DEFINE");
  EXPECT_EQ(log[1], "INNER");
}

TEST(DefineMode, CommonCommandsWork) {
  for (const char* script : {"*define\nend\n", "*define\nEND\n", "*define\n  End ;\n"}) {
    ScriptHarness h(script);
    Interpret(h, RunMode::Define);
    EXPECT_TRUE(h.engine->window.destroyed) << script;
    EXPECT_EQ(h.engine->window.endReason, EndReason::End) << script;
  }
}

TEST(RunMode, DefineOnlyCommandsAndUnknownNamesAreErrors) {
  const std::vector<ScriptErrorCase> cases = {
      {"game\n", "構文エラー", "不正な命令\"game\"です。"},
      {"numalias a,1\n", "構文エラー", "不正な命令\"numalias\"です。"},
      {"versionstr \"a\",\"b\"\n", "構文エラー", "不正な命令\"versionstr\"です。"},  // no voice shortcut
      {"Hello world\n", "構文エラー", "不正な命令\"hello\"です。"},  // text must not begin with a letter
      {"_x\n", "構文エラー", "不正な命令\"_x\"です。"},
      {"\n\n", "スクリプトエラー", "ファイルの終端に達しました。"},
      {"", "スクリプトエラー", "ファイルの終端に達しました。"},
      {";only a comment", "スクリプトエラー", "ファイルの終端に達しました。"},
      {"「台詞」\n", "スクリプトエラー", "ファイルの終端に達しました。"},  // a text line, then the end
  };
  ExpectErrors(cases, RunMode::Run);

  ScriptHarness h(std::string(255, 'a') + "\n");
  const ScriptError e = h.expectError([&] { Interpret(h, RunMode::Run); });
  EXPECT_EQ(e.caption, Sjis("命令エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("長すぎるトークンです:") + std::string(255, 'a'));
}

TEST(RunMode, SeparatorsCommentsAndUpperCaseCommands) {
  for (const char* script : {"end\n", "END", ":~: \t\n;end is not run here\n  eNd ; comment\n", "~end~"}) {
    ScriptHarness h(script);
    Interpret(h, RunMode::Run);
    EXPECT_TRUE(h.engine->window.destroyed) << script;
  }
}

TEST(RunMode, LabelLinesAreLoggedAndTheirLineRuns) {
  ScriptHarness h("*Sub :end\n");
  Interpret(h, RunMode::Run);
  EXPECT_TRUE(h.engine->window.destroyed);
  ASSERT_EQ(h.engine->logs.labelLog.entries.size(), 1u);
  EXPECT_EQ(h.engine->logs.labelLog.entries[0], "SUB");
}

// A label line and a jump to the label log the same entry; a label after ':' is not in the table
// and is logged by its name. The log is cleared and replaced between passes, as reading the log
// file would.
TEST(RunMode, LabelLinesAndJumpsKeepOneEntryPerLabel) {
  ScriptHarness h("*top\nadd %0,1 :*Mid: add %1,1\n");
  Engine& engine = *h.engine;
  NameLog& log = engine.logs.labelLog;
  engine.interp.mode = RunMode::Run;
  auto pass = [&] {
    engine.script.cursor = 0;
    while (engine.script.cursor < engine.script.length)
      InterpreterStep(engine);
  };
  auto replaceLog = [&](const std::vector<std::string>& entries) {
    log.entries.clear();
    log.lookup.clear();
    for (const std::string& entry : entries)
      AddToList(log, entry);
  };
  pass();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"TOP", "MID"}));
  replaceLog({});
  JumpToLabel(engine, "top");
  pass();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"TOP", "MID"}));
  replaceLog({"MID"});
  pass();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"MID", "TOP"}));
  EXPECT_EQ(engine.vars.numbers[0], 3);
  EXPECT_EQ(engine.vars.numbers[1], 3);
}

TEST(RunMode, VoiceShortcutsRunWithoutError) {
  // "dv" plays on channel 0 and "v" through the wave player; the digits are kept as written.
  ScriptHarness h("dv001\nDV0012:v002\nvabc\nv\nend\n");
  // The voice files do not exist here: noloaderror lets the shortcuts pass without them.
  h.engine->pictureLoadSettings.noLoadError = true;
  Interpret(h, RunMode::Run);
  EXPECT_TRUE(h.engine->window.destroyed);
  EXPECT_EQ(h.engine->window.endReason, EndReason::End);
}

TEST(RunMode, VoiceShortcutFileNames) {
  struct Case {
    const char* name;
    const char* file;
    bool onChannel;
  };
  const Case cases[] = {
      {"dv001", "voice\\001.wav", true},
      {"dv0012", "voice\\0012.wav", true},
      {"dvabc_1", "voice\\abc_1.wav", true},
      {"dv", "voice\\.wav", true},
      {"v002", "voice\\002.wav", false},
      {"vd01", "voice\\d01.wav", false},
      {"v", "voice\\.wav", false},
      {"d001", "", false},
      {"xv01", "", false},
  };
  for (const Case& c : cases) {
    bool onChannel = !c.onChannel;
    EXPECT_EQ(VoiceShortcutFile(c.name, onChannel), c.file) << c.name;
    if (*c.file) {
      EXPECT_EQ(onChannel, c.onChannel) << c.name;
    }
  }
}

TEST(Dispatch, RegisteredCommandWithoutHandlerIsUnknown) {
  // A run-only name beginning with "v" is still a command, not a voice shortcut.
  for (const char* name : {"voltest", "end"}) {
    ScriptHarness h(std::string(name) + "\n");
    BindCommand(h.engine->commands, name, nullptr);
    const ScriptError e = h.expectError([&] { Interpret(h, RunMode::Run); });
    EXPECT_EQ(e.caption, Sjis("構文エラー")) << name;
    EXPECT_EQ(ErrorText(e), Sjis("不正な命令\"") + name + Sjis("\"です。")) << name;
  }
}

// --- the command found at a statement position is remembered -------------------------------------

// One statement run at the same position in one mode, then the other, then the first again: the
// remembered command must not carry one mode's answer into the other.
TEST(CommandCache, SamePositionInDefineAndRunMode) {
  struct Case {
    const char* statement;
    const char* name; // as the unknown-command error shows it
    bool runsInDefine;
    bool runsInRun;
    int32_t variable0; // %0 after the statement ran
  };
  const Case cases[] = {
      {"mov %0,5", "mov", true, true, 5},                       // common
      {"versionstr \"a\",\"b\"", "versionstr", true, false, 0}, // define-only
      {"allsphide", "allsphide", false, true, 0},               // run-only
      {"dv001", "dv001", false, true, 0},                       // no command: a voice shortcut in run mode
      {"nosuch", "nosuch", false, false, 0},
  };
  for (const Case& c : cases) {
    for (const RunMode first : {RunMode::Define, RunMode::Run}) {
      const RunMode second = first == RunMode::Define ? RunMode::Run : RunMode::Define;
      ScriptHarness h(std::string(c.statement) + "\n");
      h.engine->pictureLoadSettings.noLoadError = true; // the voice file of dv001 does not exist
      for (const RunMode mode : {first, second, first}) {
        const bool define = mode == RunMode::Define;
        const std::string where = std::string(c.statement) + (define ? " in define mode" : " in run mode");
        h.engine->interp.mode = mode;
        h.engine->script.cursor = 0;
        h.engine->vars.numbers[0] = 0;
        if (define ? c.runsInDefine : c.runsInRun) {
          InterpreterStep(*h.engine);
          EXPECT_EQ(h.rest(), "\n") << where; // the whole statement was read by its handler
          EXPECT_EQ(h.engine->vars.numbers[0], c.variable0) << where;
        } else {
          const ScriptError e = h.expectError([&] { InterpreterStep(*h.engine); });
          EXPECT_EQ(e.caption, Sjis("構文エラー")) << where;
          EXPECT_EQ(ErrorText(e), Sjis("不正な命令\"") + c.name + Sjis("\"です。")) << where;
        }
      }
    }
  }
}

// A new text in place of the old one, of the same length and with another command at the same
// position, runs its own command whether or not its labels were scanned yet.
TEST(CommandCache, NewTextAtTheSamePositionsRunsItsOwnCommands) {
  for (const bool rescan : {false, true}) {
    ScriptHarness h("*a\nmov %1,7\nend\n");
    h.engine->interp.mode = RunMode::Run;
    h.engine->script.cursor = 3;
    InterpreterStep(*h.engine);
    ASSERT_EQ(h.engine->vars.numbers[1], 7);
    SetScriptText(h.engine->script, "*a\nsub %1,7\nend\n");
    if (rescan) ScanLabels(*h.engine);
    h.engine->script.cursor = 3;
    InterpreterStep(*h.engine);
    EXPECT_EQ(h.engine->vars.numbers[1], 0) << (rescan ? "scanned" : "not scanned");
  }
}

// Rewrites 0.txt when the outer loop starts its second pass, as an author editing the script
// before the game restarts with definereset.
class ScriptEditingPlatform : public HeadlessPlatform {
public:
  ScriptEditingPlatform(GameFolder& game, std::string second)
      : HeadlessPlatform(HeadlessOptions{false, 60000, nullptr}), game_(game), second_(std::move(second)) {}
  int passes = 0;
  uint32_t tickCount() override { // the reseed at the start of every pass
    // A third pass, a restart that should not happen, finds no script and ends with an error.
    if (++passes >= 2) game_.script(passes == 2 ? second_ : "");
    return HeadlessPlatform::tickCount();
  }

private:
  GameFolder& game_;
  std::string second_;
};

TEST(CommandCache, DefineResetWithAnEditedScriptRunsTheNewCommand) {
  // Both texts have the same length and the same labels; only the command at one position
  // changes. The first run passes that position many times before it restarts.
  GameFolder game;
  game.script("*define\ngame\n*start\nmov %1,2\nadd %2,1\nif %2<50 goto *start\ndefinereset\n");
  ScriptEditingPlatform platform(
      game, "*define\ngame\n*start\nsub %1,2\nadd %2,1\nif %2<50 goto *start\nend;restart\n");
  Engine engine(platform);
  engine.life.gameFolder = game.path();
  EXPECT_EQ(RunEngine(engine), EndReason::End);
  ASSERT_TRUE(platform.boxes().empty()) << Utf8(platform.boxes()[0].text);
  EXPECT_EQ(platform.passes, 2);
  EXPECT_EQ(engine.vars.numbers[2], 50);
  EXPECT_EQ(engine.vars.numbers[1], -100); // sub ran 50 times on the cleared variable
}

TEST(ResetRequests, MenuResetAtTheStartOfAStep) {
  ScriptHarness h("*start\nend\nfoo\n");
  h.engine->script.cursor = static_cast<int32_t>(std::string(h.engine->script.buffer.data()).find("foo"));
  h.engine->interp.mode = RunMode::Run;
  h.engine->life.menuResetRequest = 1;
  h.engine->vars.numbers[0] = 5;
  h.engine->vars.numbers[200] = 6;
  InterpreterStep(*h.engine);  // resets, then runs the statement at *start
  EXPECT_EQ(h.engine->life.menuResetRequest, 0);
  EXPECT_EQ(h.engine->vars.numbers[0], 0);
  EXPECT_EQ(h.engine->vars.numbers[200], 6);
  EXPECT_TRUE(h.engine->window.destroyed);
}

TEST(ResetRequests, SystemResetBeforeACommandSkipsIt) {
  ScriptHarness h("*start\nend\nfoo\n");
  h.engine->script.cursor = static_cast<int32_t>(std::string(h.engine->script.buffer.data()).find("foo"));
  h.engine->interp.mode = RunMode::Run;
  h.engine->life.systemResetRequest = 1;
  h.engine->vars.strings[1] = "local";
  EXPECT_TRUE(InterpreterStep(*h.engine));  // foo is not run, so it is no error
  EXPECT_EQ(h.engine->life.systemResetRequest, 0);
  EXPECT_EQ(h.engine->vars.strings[1], "");
  EXPECT_EQ(h.rest(), "end\nfoo\n");
  EXPECT_FALSE(h.engine->window.destroyed);
}

TEST(ResetRequests, SystemResetAfterATextLine) {
  ScriptHarness h("*start\nend\n「台詞」foo\n");
  h.engine->script.cursor =
      static_cast<int32_t>(std::string(h.engine->script.buffer.data()).find("\x81\x75"));
  h.engine->interp.mode = RunMode::Run;
  h.engine->life.systemResetRequest = 1;
  EXPECT_TRUE(InterpreterStep(*h.engine));
  EXPECT_EQ(h.engine->interp.textSegment, Sjis("「台詞」foo"));
  EXPECT_EQ(h.engine->life.systemResetRequest, 0);
  EXPECT_EQ(h.rest(), "end\n「台詞」foo\n");
}

TEST(RunInterpreter, ReturnsWhenARestartIsRequested) {
  ScriptHarness h("foo\n");
  h.engine->life.restartFlag = 1;
  Interpret(h, RunMode::Run);  // nothing runs, so foo is no error
  EXPECT_EQ(h.rest(), "foo\n");
}

TEST(ReadMarks, StepsMarkTheirPositionAndStopSkipAtUnreadText) {
  ScriptHarness h("\n\nend\n");
  h.engine->readMarks.bits.assign(1, 0);
  Interpret(h, RunMode::Run);
  EXPECT_EQ(h.engine->readMarks.bits[0], 0b00000111);  // the two newlines and the command

  ScriptHarness skip("  \n\n\n\n\n\n\n\nend\n");  // the command stands at position 10, beyond the bits
  skip.engine->readMarks.bits.assign(1, 0xFF);
  skip.engine->readMarks.skipStopsAtUnread = true;
  skip.engine->modes.skipMode = true;
  skip.engine->interp.mode = RunMode::Run;
  for (int i = 0; i < 8; ++i) InterpreterStep(*skip.engine);
  EXPECT_TRUE(skip.engine->modes.skipMode);  // all read
  Interpret(skip, RunMode::Run);
  EXPECT_FALSE(skip.engine->modes.skipMode);
}

// Text line assembly: the segment handed to the text display and what is left.
struct TextCase {
  const char* script;
  const char* segment;
  const char* rest;
  bool textGosub = false;
  bool linePage = false;
};

void ExpectSegments(const TextCase* begin, const TextCase* end) {
  for (const TextCase* c = begin; c != end; ++c) {
    ScriptHarness h(c->script, false);
    Engine& e = *h.engine;
    e.vars.numbers[0] = -12;
    e.vars.numbers[1] = 0;
    e.vars.numbers[2] = INT_MIN;
    e.vars.numbers[3] = 1234567890;
    e.vars.numbers[7] = 7;
    e.vars.strings[0] = "abc";
    ArrayRecord array;
    array.number = 2;
    array.bounds = {1, 2};
    array.elements = {10, 11, 12, 13, 14, 15};
    e.vars.arrays.push_back(array);
    if (c->textGosub) {
      e.control.textGosubOn = true;
      e.control.textGosubLabel = "tg";
    }
    e.textDisplay.linePage = c->linePage;
    AssembleTextLine(e);
    EXPECT_EQ(Utf8(e.interp.textSegment), c->segment) << c->script;
    EXPECT_EQ(h.rest(), c->rest) << c->script;
  }
}

TEST(TextLine, ReferencesInFullWidthDigits) {
  const TextCase cases[] = {
      {"「台詞」", "「台詞」", ""},
      {"「台詞」\n次の行", "「台詞」", "\n次の行"},
      {"%0", "－１２", ""},
      {"%1", "０", ""},
      {"%2", "－２１４７４８３６４８", ""},
      {"%3", "１２３４５６７８９０", ""},
      {"%%7", "７", ""},
      {"「%7  は」", "「７は」", ""},  // references swallow the blanks after them
      {"「%7\tは」", "「７は」", ""},
      {"「$0  だ」", "「abcだ」", ""},
      {"「$1」", "「」", ""},
      {"「?2[1][2]」", "「１５」", ""},
      {"「?2[0][1] 」", "「１１ 」", ""},  // an array reference keeps the blanks after its last "]"
      // after "!" and a letter the number belongs to the text command
      {"「!w%7」", "「!w%7」", ""},
      {"「!%7」", "「!７」", ""},
      {"「 a b 」", "「 a b 」", ""},
  };
  ExpectSegments(std::begin(cases), std::end(cases));
}

TEST(TextLine, TextGosubSplitsAtWaitMarkers) {
  const TextCase cases[] = {
      // without textgosub the whole line is one segment
      {"「あ@い」", "「あ@い」", ""},
      {"「あ\\い」", "「あ\\い」", ""},
      // with it the segment ends after the first '@' or '\'
      {"「あ@い」", "「あ@", "い」", true},
      {"「あ\\い@」", "「あ\\", "い@」", true},
      {"@あ", "@", "あ", true},
      // a trail byte 0x40 or 0x5C is no marker
      {"「　い@」", "「　い@", "」", true},
      {"表@", "表@", "", true},
      {"表示\\", "表示\\", "", true},
      // a character whose trail byte lies in the lead-byte range does not hide the '@' after it
      {"文字@次", "文字@", "次", true},
      {"字\\次", "字\\", "次", true},
  };
  ExpectSegments(std::begin(cases), std::end(cases));
}

TEST(TextLine, LinePageAppendsAPageWait) {
  const TextCase cases[] = {
      {"「あ」", "「あ」\\", "", false, true},
      {"「あ」\nx", "「あ」\\", "\nx", false, true},
      {"「あ@い」", "「あ@", "い」", true, true},  // a split segment gets no page wait
      {"い」", "い」\\", "", true, true},
  };
  ExpectSegments(std::begin(cases), std::end(cases));
}

TEST(TextLine, RawBytes) {
  struct Case {
    std::string script;
    std::string segment;
    std::string rest;
  };
  const Case cases[] = {
      {"\x82", "\x82", ""},          // a lead byte cut by the end of the script
      {"\x82\n;x", "\x82", "\n;x"},  // or by the end of its line: the newline is not swallowed
      {"\x82%0", "\x82\x81\x7C\x82\x50\x82\x51", ""},  // '%' is no trail byte: still a reference
      {"\xFF\xFE\x80", "\xFF\xFE\x80", ""},
      {"\x82\xA0@", "\x82\xA0@", ""},
  };
  for (const Case& c : cases) {
    ScriptHarness h("", false);
    SetScriptText(h.engine->script, c.script);
    h.engine->vars.numbers[0] = -12;
    h.engine->control.textGosubOn = true;
    h.engine->control.textGosubLabel = "tg";
    AssembleTextLine(*h.engine);
    EXPECT_EQ(h.engine->interp.textSegment, c.segment);
    const ScriptState& s = h.engine->script;
    EXPECT_EQ(std::string(s.buffer.data() + s.cursor, s.length - s.cursor), c.rest);
  }
}

// A '%' or '?' followed by no number, reference or numeric alias is shown as
// itself; one that is followed by one still reads it, and fails as it did.
TEST(TextLine, HalfWidthSignsThatReadAsNoReferenceAreShown) {
  for (const char* text : {"「100%だ」", "「?」", "「%」", "「50%off」", "「%-」", "「?x」"}) {
    ScriptHarness h(text, false);
    AssembleTextLine(*h.engine);
    EXPECT_EQ(h.engine->interp.textSegment, Sjis(text)) << text;
  }
  ScriptHarness alias("「%x」", false);
  alias.engine->vars.numberAliases.emplace("x", 3);
  alias.engine->vars.numbers[3] = 25;
  AssembleTextLine(*alias.engine);
  EXPECT_EQ(alias.engine->interp.textSegment, Sjis("「２５」"));
  const std::vector<ScriptErrorCase> cases = {
      {"「$だ」", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"「%%だ」", "構文エラー", "数字がくるべきところに数字がありません。"},
  };
  ExpectScriptErrors(cases, false, [](ScriptHarness& h) { AssembleTextLine(*h.engine); });
}

}  // namespace
