// Backtick strings: parameters quoted with a backtick read as double-quoted
// ones do; a text line begun with a backtick (or a lone '^') shows what
// follows without the quote characters, even from a letter, with its
// markers, and half-width digits for its numbers.
#include <gtest/gtest.h>

#include "core/readers.h"
#include "tests/support/game_fixture.h"
#include "tests/text/text_display_fixture.h"

namespace {

TEST(BacktickStrings, ReadAsDoubleQuotedStrings) {
  ScriptHarness h("mov $0,`It's \"late\".`\nmov $1,`*home`:goto $1\n*home\nmov %0,1\n");
  Engine& e = *h.engine;
  e.interp.mode = RunMode::Run;
  for (int i = 0; i < 8 && e.vars.numbers[0] == 0; ++i)
    InterpreterStep(e);
  EXPECT_EQ(e.vars.strings[0], "It's \"late\".");
  EXPECT_EQ(e.vars.strings[1], "*home");
  EXPECT_EQ(e.vars.numbers[0], 1); // the label in a backtick string was jumped to
}

TEST(BacktickStrings, ErrorsAsDoubleQuotedStrings) {
  ExpectScriptErrors({{"mov $0,`no end\n", "構文エラー", "文字列中に改行が有ります。"},
                      {"mov $0,`" + std::string(255, 'a') + "`\n", "構文エラー",
                       ("文字列が長すぎます。:" + std::string(255, 'a')).c_str()}},
                     true, [](ScriptHarness& h) {
                       h.engine->interp.mode = RunMode::Run;
                       for (;;)
                         InterpreterStep(*h.engine);
                     });
}

TEST(BacktickStrings, ChoiceItems) {
  TextScreen s("setwindow 10,10,6,6,16,16,4,4,0,0,0,#808080,0,0,159,119\n"
               "select `Go home`,*home,`Stay`,*stay\n*stay\nmov %1,2\nend\n*home\nmov %1,1\n",
               "wait move 40 15\n+10 click 40 15\n");
  s.runToError();
  EXPECT_EQ(s.e().vars.numbers[1], 1);
}

TEST(BacktickTextLines, ShowWhatFollowsWithoutTheQuotes) {
  struct Case {
    const char* what;
    const char* script;
    const char* transcript; // the characters drawn before each wait, and the wait
    const char* define = "";
  };
  const Case cases[] = {
      {"a line that begins with a letter", "`She waved.`@\n", "She waved.@"},
      {"markers work, the closing quote is not shown", "`One,`@` two.`\\\n", "One,@ two.\\"},
      {"a lone '^' does the same", "^Up^@\n", "Up@"},
      {"numbers in ASCII digits", "mov %4,-12\n`Got %4 coins`@\n", "Got -12 coins@"},
      {"an unquoted line keeps full-width digits", "mov %4,12\n「%4」@\n", "「１２」@"},
      {"a textgosub wait keeps the rest quoted", "`a@b`@\nend\n*t\nclick\nreturn\n", "a*b*", "textgosub *t"},
  };
  for (const Case& c : cases) {
    TextScreen s(c.script, "wait click 1 1\nwait click 1 1\nwait click 1 1\n", 320, 240, "", c.define);
    const ScriptError error = s.runToError();
    EXPECT_EQ(error.caption, "<no error>") << c.what << ": " << Utf8(ErrorText(error));
    EXPECT_EQ(s.platform.transcript, c.transcript) << c.what;
  }
}

} // namespace
