// The input dialogs: the checks of each mode against a table of answers, the
// layout with and without the four sizes, the commands run on the headless
// backend (rejected answers, Esc, the default text, parameter errors) and the
// debug variable setter of the version item.
#include <gtest/gtest.h>

#include <utility>

#include "core/interpreter.h"
#include "core/main_loop.h"
#include "platform/encoding.h"
#include "platform/headless/input_script.h"
#include "tests/support/game_fixture.h"
#include "text/input_dialogs.h"

namespace {

InputDialogRequest StringRequest(int32_t maxLength, bool fullWidthOnly) {
  InputDialogRequest r;
  r.maxLength = maxLength;
  r.fullWidthOnly = fullWidthOnly;
  return r;
}

TEST(InputDialogChecks, EachModeRejectsWhatItMust) {
  const InputDialogRequest number = StringRequest(kNumberMode, false);
  const InputDialogRequest ten = StringRequest(10, false);
  const InputDialogRequest wide = StringRequest(20, true);
  struct Case {
    const InputDialogRequest* request;
    const char* answer;  // UTF-8
    const char* message; // nullptr: accepted
  };
  const char* notNumber = "数値を入力してください。";
  const char* tooLong = "文字列が長すぎます。";
  const char* empty = "文字列を入力してください。";
  const char* notWide = "全て全角文字で入力してください。";
  const Case cases[] = {
      {&number, "-12", nullptr},
      {&number, "", nullptr},
      {&number, "007", nullptr},
      {&number, "-", nullptr},
      {&number, "1-2", notNumber},
      {&number, "--1", notNumber},
      {&number, "+3", notNumber},
      {&number, " 4", notNumber},
      {&number, "12a", notNumber},
      {&number, "１２", notNumber}, // full-width digits are not digits
      {&ten, "", empty},
      {&ten, "abcdefghij", nullptr},
      {&ten, "abcdefghijk", tooLong},
      {&ten, "あいうえお", nullptr},  // ten bytes
      {&ten, "あいうえおa", tooLong}, // eleven bytes
      {&ten, "aあ", nullptr},         // mixed widths are fine without the full-width check
      {&wide, "", empty},
      {&wide, "ＡｂＣ", nullptr},
      {&wide, "aＢ", notWide},
      {&wide, "ＡbＣ", notWide},
      {&wide, "Ａb", notWide},
      {&wide, "ｱｲ", notWide},                     // half-width katakana are one byte each
      {&wide, "あいうえおかきくけこさ", tooLong}, // the length is checked first
  };
  for (const Case& c : cases) {
    const std::optional<AnswerProblem> problem = CheckAnswer(*c.request, Utf8ToCp932(c.answer));
    if (!c.message) {
      EXPECT_FALSE(problem) << c.answer << ": " << problem->messageUtf8;
      continue;
    }
    ASSERT_TRUE(problem) << c.answer;
    EXPECT_STREQ(problem->messageUtf8, c.message) << c.answer;
    EXPECT_STREQ(problem->captionUtf8, c.request == &number ? "数値入力" : "文字列入力") << c.answer;
  }
}

TEST(InputDialogChecks, TheAnswerIsClippedTo255BytesBetweenCharacters) {
  const std::string wide = Utf8ToCp932("あ");
  std::string fits = "a";
  for (int i = 0; i < 127; ++i)
    fits += wide;
  ASSERT_EQ(fits.size(), 255u);
  EXPECT_EQ(ClipAnswer(fits), fits);
  // One byte more: the last two-byte character would be cut, so it goes whole.
  const std::string over = "a" + fits;
  EXPECT_EQ(ClipAnswer(over), over.substr(0, 254));
  EXPECT_EQ(ClipAnswer(std::string(300, 'x')).size(), 255u);
  // A lone lead byte at the end is not half a character to keep.
  EXPECT_EQ(ClipAnswer("ab\x82"), "ab");
}

TEST(InputDialogLayout, TheResourceLayoutAndTheFourSizesInPoints) {
  InputDialogRequest r;
  const InputDialogLayout plain = LayoutInputDialog(r);
  // The prompt above the edit box, the button right of it; all inside the dialog.
  EXPECT_LT(plain.prompt.y + plain.prompt.height, plain.edit.y);
  EXPECT_LT(plain.edit.x + plain.edit.width, plain.button.x);
  EXPECT_LE(plain.button.x + plain.button.width, plain.width);
  EXPECT_GT(plain.width, 300);
  EXPECT_GT(plain.height, 60);

  r.resize = true;
  r.dialogWidth = 300; // 400 px at 96 per inch
  r.dialogHeight = 90; // 120 px
  r.editWidth = 150;   // 200 px
  r.editHeight = 18;   // 24 px
  const InputDialogLayout sized = LayoutInputDialog(r);
  EXPECT_EQ(sized.width, 400);
  EXPECT_EQ(sized.height, 120);
  EXPECT_EQ(sized.edit.x, plain.edit.x);
  EXPECT_EQ(sized.edit.y, plain.edit.y);
  EXPECT_EQ(sized.edit.width, 200);
  EXPECT_EQ(sized.edit.height, 24);
  // x = dialog width - button width - margin (20 pt = 27 px) - 1, on the edit box's row.
  EXPECT_EQ(sized.button.x, 400 - plain.button.width - 27 - 1);
  EXPECT_EQ(sized.button.y, sized.edit.y);
  EXPECT_EQ(sized.button.width, plain.button.width + 1);
  EXPECT_EQ(sized.button.height, 24);
  EXPECT_EQ(sized.prompt.x, plain.prompt.x);

  // Sizes no screen can show stay answerable: a dialog with room for a row, controls of a pixel or more.
  r.dialogWidth = -50;
  r.dialogHeight = 0;
  r.editWidth = -1;
  r.editHeight = 1000000;
  const InputDialogLayout odd = LayoutInputDialog(r);
  EXPECT_GE(odd.width, 64);
  EXPECT_GE(odd.height, 48);
  EXPECT_EQ(odd.edit.width, 1);
  EXPECT_EQ(odd.edit.height, 4096);
  EXPECT_GE(odd.button.x, 0);
}

// A game run in this process whose input file answers the dialogs; define is
// added to the define block.
InProcessRun RunWithTexts(const std::string& body, const std::vector<std::string>& texts,
                          const std::string& define = "") {
  GameFolder game;
  game.script("*define\n" + define + "game\n*start\n" + body + "\nend\n");
  std::string input;
  for (const std::string& t : texts)
    input += "wait text \"" + t + "\"\n";
  return RunInProcess(game, input, 5000);
}

TEST(InputCommands, RejectedAnswersShowTheirBoxAndTheDialogAsksAgain) {
  struct Case {
    std::string body;
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, std::string>> boxes; // caption, text
    std::string variable;                                   // "%N" or "$N"
    std::string value;                                      // UTF-8, or the decimal number
    std::string define = "";
  };
  const std::pair<std::string, std::string> notNumber{"数値入力", "数値を入力してください。"};
  const std::pair<std::string, std::string> tooLong{"文字列入力", "文字列が長すぎます。"};
  const std::pair<std::string, std::string> empty{"文字列入力", "文字列を入力してください。"};
  const std::pair<std::string, std::string> notWide{"文字列入力", "全て全角文字で入力してください。"};
  const Case cases[] = {
      {"inputnum %3,\"数は？\"", {"1-2", "-12"}, {notNumber}, "%3", "-12"},
      {"mov %3,9\ninputnum %3,\"数は？\"", {""}, {}, "%3", "0"},
      {"inputnum %3,\"数は？\"", {"99999999999"}, {}, "%3", "2147483647"},
      {"inputnum %3,\"数は？\"", {"70"}, {}, "%3", "50", "intlimit 3,0,50\n"},
      {"inputstr $2,\"名前は？\",10,0",
       {"あいうえおa", "", "あいうえお"},
       {tooLong, empty},
       "$2",
       "あいうえお"},
      {"inputstr $2,\"名前は？\",10,1", {"aあ", "ｱ", "ａｂ"}, {notWide, notWide}, "$2", "ａｂ"},
      {"input $2,\"名前は？\",\"太郎\",8,1", {"花子"}, {}, "$2", "花子"},
      {"inputstr $2,\"名前は？\",10,0,300,90,150,18", {"abc"}, {}, "$2", "abc"},
  };
  for (const Case& c : cases) {
    InProcessRun run = RunWithTexts(c.body, c.texts, c.define);
    EXPECT_EQ(run.reason, EndReason::End) << c.body;
    EXPECT_EQ(run.boxes(), c.boxes) << c.body;
    EXPECT_EQ(run.platform->dialogs().size(), c.texts.size()) << c.body;
    const Variables& vars = run.engine->vars;
    const int index = std::stoi(c.variable.substr(1));
    if (c.variable[0] == '%')
      EXPECT_EQ(std::to_string(vars.numbers[size_t(index)]), c.value) << c.body;
    else
      EXPECT_EQ(Utf8(vars.strings[size_t(index)]), c.value) << c.body;
  }
}

TEST(InputCommands, TheDialogShowsItsCaptionPromptAndSize) {
  InProcessRun run = RunWithTexts(
      "inputnum %1,\"数は？\"\ninput $1,\"名前は？\",\"太郎\",8,0,300,90,150,18\ninputstr $2,\"次は？\",8,0",
      {"5", "x", "y"});
  const std::vector<HeadlessPlatform::DialogRecord>& d = run.platform->dialogs();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(Utf8(d[0].caption), "数値入力");
  EXPECT_EQ(Utf8(d[0].prompt), "数は？");
  EXPECT_FALSE(d[0].cancellable);
  EXPECT_EQ(Utf8(d[1].caption), "文字列入力");
  EXPECT_EQ(Utf8(d[1].prompt), "名前は？");
  EXPECT_TRUE(d[1].cancellable); // a default text exists
  EXPECT_EQ(d[1].width, 400);
  EXPECT_EQ(d[1].height, 120);
  // Without the sizes the resource's own size is back.
  EXPECT_FALSE(d[2].cancellable);
  EXPECT_EQ(d[2].width, d[0].width);
  EXPECT_EQ(d[2].height, d[0].height);
}

// A headless backend whose dialogs are answered by a list of outcomes, as a
// player pressing "決定" or Esc with a text typed.
class ScriptedDialogPlatform : public HeadlessPlatform {
public:
  ScriptedDialogPlatform() : HeadlessPlatform(HeadlessOptions{false, 2000, nullptr}) {}
  std::vector<std::pair<DialogOutcome, std::string>> replies; // UTF-8 texts
  std::vector<std::string> opened;                            // the edit box's text at each opening, UTF-8
  DialogOutcome inputDialog(const InputDialogView&, std::string& text, MessageQueue&) override {
    opened.push_back(Utf8(text));
    if (opened.size() > replies.size()) return DialogOutcome::Unanswered;
    text = Utf8ToCp932(replies[opened.size() - 1].second);
    return replies[opened.size() - 1].first;
  }
};

TEST(InputCommands, EscGivesTheDefaultTextOrKeepsTheDialogOpen) {
  struct Case {
    const char* body;
    std::vector<std::pair<DialogOutcome, std::string>> replies;
    std::vector<std::string> opened; // edit box texts the dialog opened with
    const char* stored;              // $0, UTF-8
  };
  using O = DialogOutcome;
  const Case cases[] = {
      // Esc in input returns the default text unchanged, whatever was typed.
      {"input $0,\"名前は？\",\"太郎\",8,0", {{O::Cancelled, "花"}}, {"太郎"}, "太郎"},
      // Without a default text Esc does nothing: the dialog opens again with the typed text.
      {"inputstr $0,\"名前は？\",8,0", {{O::Cancelled, "花"}, {O::Confirmed, "花子"}}, {"", "花"}, "花子"},
      // A rejected answer keeps the text too.
      {"inputstr $0,\"名前は？\",4,0",
       {{O::Confirmed, "花子さん"}, {O::Confirmed, "花子"}},
       {"", "花子さん"},
       "花子"},
      // Esc after a rejected answer still gives the default text.
      {"input $0,\"名前は？\",\"太郎\",4,0",
       {{O::Confirmed, "長い名前"}, {O::Cancelled, "長い名前"}},
       {"太郎", "長い名前"},
       "太郎"},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.script(std::string("*define\ngame\n*start\n") + c.body + "\nend\n");
    ScriptedDialogPlatform platform;
    platform.replies = c.replies;
    Engine engine(platform);
    engine.life.gameFolder = game.path();
    EXPECT_EQ(RunEngine(engine), EndReason::End) << c.body;
    EXPECT_EQ(platform.opened, c.opened) << c.body;
    EXPECT_EQ(Utf8(engine.vars.strings[0]), c.stored) << c.body;
  }
}

TEST(InputCommands, ADialogNobodyAnswersEndsAtTheIdleLimitWithoutStoring) {
  InProcessRun run = RunWithTexts("mov $0,\"前\"\ninputstr $0,\"名前は？\",8,0", {});
  EXPECT_EQ(run.reason, EndReason::Idle);
  EXPECT_EQ(Utf8(run.engine->vars.strings[0]), "前");
}

TEST(InputCommands, TheWindowsCloseRequestIsHandledWhileTheDialogWaits) {
  struct Case {
    const char* input;
    EndReason reason;
    size_t boxes; // the close confirmation
  };
  const Case cases[] = {
      {"wait close\n+0 answer yes\n", EndReason::Closed, 1},
      {"wait close\n+0 answer no\n", EndReason::Idle, 1}, // the dialog stays, and nobody answers it
      // The menu is out of reach while the dialog is open: no version box.
      {"wait menu 40005\n+0 close\n+0 answer yes\n", EndReason::Closed, 1},
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.script("*define\ngame\n*start\nmov $0,\"前\"\ninputstr $0,\"名前は？\",8,0\nend\n");
    InProcessRun run = RunInProcess(game, c.input, 2000);
    EXPECT_EQ(run.reason, c.reason) << c.input;
    ASSERT_EQ(run.boxes().size(), c.boxes) << c.input;
    EXPECT_EQ(run.boxes()[0].first, "終了確認");
    EXPECT_EQ(Utf8(run.engine->vars.strings[0]), "前") << c.input;
  }
}

TEST(InputCommands, TheFirstParameterMustBeAVariableOfTheRightKind) {
  ExpectScriptErrors(
      {
          {"*start\ninputstr %0,\"a\",8,0\n", "構文エラー", "inputstrの第一引数は文字変数です。"},
          {"*start\ninputstr 0,\"a\",8,0\n", "構文エラー", "inputstrの第一引数は文字変数です。"},
          {"*start\ninput %0,\"a\",\"b\",8,0\n", "構文エラー", "inputの第一引数は文字変数です。"},
          {"*start\ninputnum $0,\"a\"\n", "構文エラー", "inputnumの第一引数は数字変数です。"},
      },
      true, [](ScriptHarness& h) {
        h.engine->interp.mode = RunMode::Run;
        while (InterpreterStep(*h.engine)) {
        }
      });
}

TEST(DebugVariableSetter, TheVersionItemSetsANumericVariableInDebugRuns) {
  // The click wait takes the version item; its dialogs take the texts; a click then ends the wait.
  const std::string body = "click";
  const std::string version = "wait menu 40005\n";
  struct Case {
    bool debug;
    std::vector<std::string> texts;
    int index;
    int32_t value;
    const char* firstAnswer; // the first dialog's accepted answer, the second's prompt
  };
  const Case cases[] = {
      {true, {"7", "-3"}, 7, -3, "7"},
      {true, {"x", "300", "1-", "42"}, 300, 42, "300"}, // each dialog asks again until it gets a number
      {true, {"4096", "5"}, 0, 0, "4096"},              // no variable 4096: nothing changes
      {true, {"-1", "5"}, 0, 0, "-1"},
      {false, {"7", "-3"}, 7, 0, ""}, // outside debug runs: the version box
  };
  for (const Case& c : cases) {
    GameFolder game;
    game.script("*define\nversionstr \"orvn\",\"test\"\ngame\n*start\n" + body + "\nend\n");
    if (c.debug) game.write("debug.314", "");
    std::string input = version;
    for (const std::string& t : c.texts)
      input += "0 text \"" + t + "\"\n";
    input += "+100 click 1 1\n";
    InProcessRun run = RunInProcess(game, input, 5000);
    EXPECT_EQ(run.reason, EndReason::End) << c.texts[0];
    EXPECT_EQ(run.engine->vars.numbers[size_t(c.index)], c.value) << c.texts[0];
    int32_t others = 0;
    for (int i = 0; i < kVariableCount; ++i)
      if (i != c.index) others |= run.engine->vars.numbers[size_t(i)];
    EXPECT_EQ(others, 0) << c.texts[0];
    const bool versionBox = !run.boxes().empty() && run.boxes()[0].first == "バージョン情報";
    EXPECT_EQ(versionBox, !c.debug) << c.texts[0];
    if (c.debug) {
      // Number mode with the prompt as it stands: the second dialog shows the first answer.
      const std::vector<HeadlessPlatform::DialogRecord>& d = run.platform->dialogs();
      ASSERT_GE(d.size(), 2u);
      EXPECT_EQ(Utf8(d[0].caption), "数値入力");
      EXPECT_EQ(Utf8(d.back().prompt), c.firstAnswer);
    }
  }
}

} // namespace
