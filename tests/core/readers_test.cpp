// The parameter readers: what each literal reads as, where the cursor stops,
// and the script errors of malformed parameters.
#include "core/readers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/game_fixture.h"

namespace {

// An engine prepared with the variables, aliases, arrays and logs the cases use.
void Prepare(Engine& e) {
  // Variable 0 holds 7 so that nested references can be followed: %%0 reads variable 7, which is
  // 99, and $%0 reads string 7, which is "seven".
  e.vars.numbers[0] = 7;
  e.vars.numbers[5] = 42;
  e.vars.numbers[7] = 99;
  // The last valid variable; number 4096 is refused.
  e.vars.numbers[4095] = -3;
  e.vars.strings[3] = Sjis("三番");
  e.vars.strings[7] = "seven";
  e.vars.strings[8] = "*Sub";
  e.vars.numberAliases["foo"] = 11;
  // The same name stands in both alias tables, so each reader must look only in its own.
  e.vars.numberAliases["both"] = 1;
  e.vars.stringAliases["both"] = "string";
  e.vars.stringAliases["title"] = Sjis("題");
  ArrayRecord array;
  array.number = 2;
  // Bounds are the highest allowed subscripts, not sizes, so {1, 2} means 2 * 3 = 6 elements.
  // ?2[1][2] is element 1 * 3 + 2 = 5, which holds 15.
  array.bounds = {1, 2};
  array.elements = {10, 11, 12, 13, 14, 15};
  e.vars.arrays.push_back(array);
  // Mixed case and a forward slash on purpose: the cases ask with other case and with either
  // slash, and must still find this entry.
  AddToList(e.logs.fileLog, "bg/Pic.bmp");
  AddToList(e.logs.labelLog, "seen");
}

// Both the value and the cursor matter: a reader that leaves the cursor wrong would spoil the next
// parameter. An engine is built for each case, so the cases do not affect each other.
TEST(ReadNumberParam, LiteralsVariablesAliasesArrays) {
  struct Case {
    const char* script;
    int32_t value;
    const char* rest;
  };
  // Wrapping keeps the low 32 bits as a signed number. For 123456789012345678 these are
  // 0xA630F34E, which reads as -1506741426; 2147483648 is 0x80000000 and reads as INT_MIN.
  const Case cases[] = {
      {"0", 0, ""},
      {"123,", 123, ","},
      {"  123  ,x", 123, ",x"},  // blanks before and after are stepped over
      {"-5", -5, ""},
      {"+7 ", 7, ""},
      {"007", 7, ""},
      {"-0", 0, ""},
      {"-x", 0, "x"},   // a sign without digits is 0
      {"+ 5", 0, "5"},  // the sign must touch the digits
      {"2147483647", INT_MAX, ""},
      {"-2147483648", INT_MIN, ""},
      {"2147483648", INT_MIN, ""},              // wraps like a 32-bit store
      {"123456789012345678", -1506741426, ""},  // 18 digits are allowed (the value wraps)
      {"%5", 42, ""},
      {"% 5 ,", 42, ","},
      {"%%0", 99, ""},  // variable 0 holds 7: variable 7
      {"%4095", -3, ""},
      {"foo", 11, ""},
      {"FOO  ,", 11, ","},  // alias names are folded to lower case
      {"both", 1, ""},      // the numeric alias, not the string alias of the same name
      {"?2[1][2]", 15, ""},
      {"?2 [0][1] ,", 11, " ,"},  // blanks may follow the array number, not the last "]"
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.script, false);
    Prepare(*h.engine);
    EXPECT_EQ(ReadNumberParam(*h.engine), c.value) << c.script;
    EXPECT_EQ(h.rest(), c.rest) << c.script;
  }
}

// The length error quotes 19 digits even for the 20-digit number, and without its sign, because
// reading stops at the first digit over the limit. In %-1 the inner number is read normally, and
// only the range check on the variable refuses it.
TEST(ReadNumberParam, Errors) {
  ExpectScriptErrors(
      {
          {"1234567890123456789", "構文エラー", "数字が長すぎます。:1234567890123456789"},
          {"-12345678901234567890", "構文エラー", "数字が長すぎます。:1234567890123456789"},
          {"nosuch", "構文エラー", "数字がくるべきところに数字がありません。"},
          {"\"12\"", "構文エラー", "数字がくるべきところに数字がありません。"},
          {"", "構文エラー", "数字がくるべきところに数字がありません。"},
          {",1", "構文エラー", "数字がくるべきところに数字がありません。"},
          {"title", "構文エラー", "数字がくるべきところに数字がありません。"},  // a string alias only
          {"%", "構文エラー", "数字がくるべきところに数字がありません。"},
          {"?%0[0][0]", "エラー", "配列の添字指定が間違っています。"},  // array 7 was never declared
          // variable numbers outside the 4096 variables are refused
          {"%4096", "エラー", "変数の番号4096は範囲（0～4095）の外です。"},
          {"%-1", "エラー", "変数の番号-1は範囲（0～4095）の外です。"},
      },
      false, [](ScriptHarness& h) {
        Prepare(*h.engine);
        ReadNumberParam(*h.engine);
      });
}

TEST(ReadStringParam, QuotedVariablesAliasesConditions) {
  struct Case {
    const char* script;
    const char* value;  // UTF-8
    const char* rest;
  };
  // A condition is followed by two strings, and both are read whichever is chosen, so the rest
  // begins after the second one. In ($3)$3"no" the name held by string 3 is not in the file log,
  // so the answer is "no".
  const Case cases[] = {
      {"\"abc\"", "abc", ""},
      {"\"\"", "", ""},
      {"  \"a b\"  ,x", "a b", ",x"},  // blanks after a quoted string are stepped over
      {"\"日本語、テキスト\"", "日本語、テキスト", ""},
      {"\"a;b:c*d\"", "a;b:c*d", ""},
      {"$3", "三番", ""},
      {"$ 3 ,", "三番", ","},
      {"$%0", "seven", ""},  // variable 0 holds 7
      {"$200", "", ""},
      {"title", "題", ""},
      {"TITLE", "題", ""},
      {"both", "string", ""},
      // (file) chooses by the file log, in its upper-case '\' form
      {"(\"bg/pic.BMP\")\"yes\"\"no\"", "yes", ""},
      {"(\"BG\\PIC.BMP\") \"yes\" \"no\" ,", "yes", ","},
      {"( \"other.bmp\" ) \"yes\" \"no\"", "no", ""},
      {"($3)$3\"no\"", "no", ""},
      // [label] chooses by the label log
      {"[*seen]\"old\"\"new\"", "old", ""},
      {"[*SEEN]\"old\"\"new\"", "old", ""},
      {"[*unseen]\"old\"\"new\"", "new", ""},
      {"[\"*Seen\"]\"old\"\"new\"", "old", ""},
      {"[ *seen ] title \"new\"", "題", ""},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.script, false);
    Prepare(*h.engine);
    // The engine works in Shift_JIS, so the result is converted before it is compared with the
    // UTF-8 table.
    EXPECT_EQ(Utf8(std::string(ReadStringParam(*h.engine).view())), c.value) << c.script;
    EXPECT_EQ(h.rest(), c.rest) << c.script;
  }
}

// The limit counts bytes, not characters: 127 kana of 2 bytes each fill the 254 bytes exactly.
TEST(ReadStringParam, LengthLimitIs254Bytes) {
  const std::string longest(254, 'a');
  ScriptHarness ok("\"" + longest + "\"", false);
  EXPECT_EQ(std::string(ReadStringParam(*ok.engine).view()), longest);

  // 127 two-byte characters fit; one byte more does not.
  std::string kana;
  for (int i = 0; i < 127; ++i) kana += "あ";
  ScriptHarness kanaOk("\"" + kana + "\"", false);
  EXPECT_EQ(ReadStringParam(*kanaOk.engine).view(), Sjis(kana));

  // The literal has 256 bytes, but the message ends with b: the error is raised at the first byte
  // over the limit, before c is read.
  ScriptHarness tooLong("\"" + longest + "bc\"", false);
  const ScriptError e = tooLong.expectError([&] { ReadStringParam(*tooLong.engine); });
  EXPECT_EQ(e.caption, Sjis("構文エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("文字列が長すぎます。:") + longest + "b");
}

// The closing bracket must match the opening one, and both kinds of condition share one message
// for it. A condition with only one string behind it fails too, as the second is required.
TEST(ReadStringParam, Errors) {
  ExpectScriptErrors(
      {
          {"\"abc\ndef\"", "構文エラー", "文字列中に改行が有ります。"},
          {"\"abc", "構文エラー", "文字列中に改行が有ります。"},  // the end of the script ends the string too
          {"nosuch", "構文エラー", "文字列が来るべきところに文字列がありません。"},
          {"foo", "構文エラー", "文字列が来るべきところに文字列がありません。"},  // a numeric alias only
          {"12", "構文エラー", "文字列が来るべきところに文字列がありません。"},
          {"", "構文エラー", "文字列が来るべきところに文字列がありません。"},
          {"(\"a.bmp\"\"yes\"\"no\"", "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。"},
          {"(\"a.bmp\"]\"yes\"\"no\"", "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。"},
          {"[*seen\"old\"\"new\"", "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。"},
          {"[*seen)\"old\"\"new\"", "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。"},
          {"[seen]\"old\"\"new\"", "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。"},
          {"(\"a.bmp\")\"yes\"", "構文エラー", "文字列が来るべきところに文字列がありません。"},
          {"$4096", "エラー", "変数の番号4096は範囲（0～4095）の外です。"},
      },
      false, [](ScriptHarness& h) {
        Prepare(*h.engine);
        ReadStringParam(*h.engine);
      });
}

TEST(ReadLabelParam, NamesAndStrings) {
  struct Case {
    const char* script;
    const char* value;
    const char* rest;
  };
  // The '*' is required but not part of the result. After it a name may be empty without an error:
  // *1abc gives "" and leaves the cursor on the 1.
  const Case cases[] = {
      {"*start", "start", ""},
      {"*Start_2 ,x", "start_2", ",x"},  // a name token: folded, blanks after it stepped over
      {"* start", "start", ""},          // blanks between '*' and the name
      {"*1abc", "", "1abc"},             // a name token cannot begin with a digit
      {"\"*Start\"", "Start", ""},       // from a string the case is kept (the jump folds it)
      {"\"*\"", "", ""},
      {"$8", "Sub", ""},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.script, false);
    Prepare(*h.engine);
    EXPECT_EQ(std::string(ReadLabelParam(*h.engine).view()), c.value) << c.script;
    EXPECT_EQ(h.rest(), c.rest) << c.script;
  }
}

// Two errors are kept apart. A quoted string or string variable that does not begin with '*' is a
// runtime error, even when it is empty; anything else that cannot start a label is a syntax error.
// Conditions such as ("a") are not accepted here, although the string reader takes them.
TEST(ReadLabelParam, Errors) {
  const char* notStar =
      "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。";
  ExpectScriptErrors(
      {
          {"\"start\"", "実行時エラー", notStar},
          {"\"\"", "実行時エラー", notStar},
          {"$3", "実行時エラー", notStar},
          {"start", "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。"},
          {"title", "構文エラー",
           "ラベル名が来るべきところにラベル名が来ませんでした。"},  // aliases are no labels
          {"(\"a\")\"*a\"\"*b\"", "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。"},
          {"", "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。"},
      },
      false, [](ScriptHarness& h) {
        Prepare(*h.engine);
        ReadLabelParam(*h.engine);
      });
}

// Exactly six digits are taken, in either case, so the comma in #ff0000,1 ends nothing early.
TEST(ReadColour, SixHexDigits) {
  struct Case {
    const char* script;
    int32_t value;
  };
  const Case cases[] = {
      {"#75fe1b", 0x75FE1B}, {"#FFFFFF", 0xFFFFFF},   {"#000000", 0},
      {"#aBcDeF", 0xABCDEF}, {"#ff0000,1", 0xFF0000},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.script, false);
    EXPECT_EQ(ReadColour(*h.engine, 1), c.value) << c.script;
  }
  // "# 12345" and "#-12345" have six characters after the '#', but a blank or a sign is not a hex
  // digit. A conversion in the manner of strtol would let both through, so the digits have to be
  // checked one by one.
  for (const char* bad : {"#12345g", "#12345", "#1234\n56", "# 12345", "#-12345", "#"}) {
    ScriptHarness h(bad, false);
    const ScriptError e = h.expectError([&] { ReadColour(*h.engine, 1); });
    EXPECT_EQ(e.caption, Sjis("構文エラー")) << bad;
    EXPECT_EQ(ErrorText(e),
              Sjis("カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"))
        << bad;
  }
}

// Blanks are skipped before the comma, not after it. The first call leaves " ,x" and the second
// steps over that blank itself; the third finds x and fails.
TEST(ExpectComma, StepsOverBlanksAndOneComma) {
  ScriptHarness h(" \t, ,x", false);
  ExpectComma(*h.engine);
  EXPECT_EQ(h.rest(), " ,x");
  ExpectComma(*h.engine);
  EXPECT_EQ(h.rest(), "x");
  const ScriptError e = h.expectError([&] { ExpectComma(*h.engine); });
  EXPECT_EQ(e.caption, Sjis("構文エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("コンマが必要なところにコンマが有りません。"));

  // A newline is not a blank here, so a parameter list cannot go on to the next line before its
  // comma.
  ScriptHarness newline("\n,", false);
  const ScriptError n = newline.expectError([&] { ExpectComma(*newline.engine); });
  EXPECT_EQ(ErrorText(n), Sjis("コンマが必要なところにコンマが有りません。"));
}

TEST(ReadNameToken, FoldsCaseAndStopsAtNonNameBytes) {
  struct Case {
    const char* script;
    const char* token;
    const char* rest;
  };
  // A byte that cannot start a name gives an empty token, not an error, and stays unread, so the
  // caller has to handle the empty case. Blanks after a name are consumed, which is why "a\tb"
  // leaves only "b".
  const Case cases[] = {
      {"Abc_1 x", "abc_1", "x"},  {"  MOV%0", "mov", "%0"}, {"_a9,", "_a9", ","}, {"1abc", "", "1abc"},
      {"bg\"a\"", "bg", "\"a\""}, {"あ", "", "あ"},         {"a\tb", "a", "b"},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.script, false);
    EXPECT_EQ(std::string(ReadNameToken(*h.engine).view()), c.token) << c.script;
    EXPECT_EQ(h.rest(), c.rest) << c.script;
  }
}

TEST(ReadNameToken, LengthLimitIs254) {
  const std::string longest(254, 'x');
  ScriptHarness ok(longest + " ", false);
  EXPECT_EQ(std::string(ReadNameToken(*ok.engine).view()), longest);

  // The capitals come back as small letters in the message, so folding happens while the token is
  // read. The text ends with y, the 255th character, and z is not included.
  ScriptHarness tooLong(std::string(254, 'X') + "Yz", false);
  const ScriptError e = tooLong.expectError([&] { ReadNameToken(*tooLong.engine); });
  EXPECT_EQ(e.caption, Sjis("命令エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("長すぎるトークンです:") + std::string(254, 'x') + "y");
}

TEST(SkipBlanks, BlanksAndNewlines) {
  // The two calls share one script: the first stops at the newline, and the second goes on from
  // there through mixed blanks and newlines.
  ScriptHarness h(" \t\n \nx", false);
  SkipBlanks(*h.engine);
  EXPECT_EQ(h.rest(), "\n \nx");
  SkipBlanksAndNewlines(*h.engine);
  EXPECT_EQ(h.rest(), "x");
}

TEST(ReadDigits, UpTo18DigitsOfAnyText) {
  // The script is empty because ReadDigits works on the text and position it is given.
  ScriptHarness h("", false);
  struct Case {
    const char* text;
    size_t start;
    int32_t value;
    size_t end;
  };
  // No digits means the value 0 and an unmoved position, so a caller tells "none" from a real 0 by
  // comparing positions. A sign is not a digit: "-5" gives 0 at position 0.
  const Case cases[] = {
      {"12ab", 0, 12, 2},   {"ab", 0, 0, 0}, {"", 0, 0, 0},
      {"x0042y", 1, 42, 5}, {"-5", 0, 0, 0}, {"999999999", 0, 999999999, 9},
  };
  for (const Case& c : cases) {
    size_t position = c.start;
    EXPECT_EQ(ReadDigits(*h.engine, c.text, position), c.value) << c.text;
    EXPECT_EQ(position, c.end) << c.text;
  }
  size_t position = 0;
  const ScriptError e = h.expectError([&] { ReadDigits(*h.engine, "1234567890123456789", position); });
  EXPECT_EQ(e.caption, Sjis("構文エラー"));
  EXPECT_EQ(ErrorText(e), Sjis("数字が長すぎます。:1234567890123456789"));
}

}  // namespace

namespace {

TEST(ReaderNesting, DeepNestingIsAnErrorNotACrash) {
  struct Case {
    std::string script;
    bool number;  // read with the number reader, else the string reader
    bool fails;
  };
  const std::string file = "\"a\")\"b\"\"c\"";
  // Each sign opens one more nested read. 99 signs and the final digit make 100 reads, which is
  // still allowed; 100 signs make 101 and are refused. The 200000 cases would exhaust the call
  // stack if the depth were not limited.
  const Case cases[] = {
      {std::string(99, '%') + "0", true, false},      {std::string(100, '%') + "0", true, true},
      {std::string(200000, '%') + "0", true, true},   {std::string(200000, '?') + "0", true, true},
      {std::string(99, '(') + file, false, false},  // fails later on the missing ')', not on the depth
      {std::string(200000, '(') + file, false, true}, {"$" + std::string(200000, '%') + "0", false, true},
  };
  for (const Case& c : cases) {
    ScriptHarness h(c.script, false);
    const ScriptError e = h.expectError([&] {
      if (c.number)
        ReadNumberParam(*h.engine);
      else
        ReadStringParam(*h.engine);
    });
    const bool tooDeep = ErrorText(e) == Sjis("パラメータの入れ子が深すぎます。");
    // The script is cut to 120 characters so that a failure does not print 200000 of them.
    EXPECT_EQ(tooDeep, c.fails) << c.script.substr(0, 120);
    if (tooDeep) {
      EXPECT_EQ(e.caption, Sjis("構文エラー"));
    }
    // The count must return to 0 even when the error leaves through all the nested reads, or later
    // reads on the same engine would have less depth left.
    EXPECT_EQ(h.engine->interp.paramNesting, 0) << c.script.substr(0, 120);
  }
}

}  // namespace
