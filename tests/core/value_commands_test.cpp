// Arithmetic, conversions, string commands, random numbers, date and time.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/value_commands.h"
#include "tests/core/script_run.h"

namespace {

// One row of the table below. The statement has to use %3 as its target, because the test seeds
// and reads only that variable.
struct ArithmeticCase {
  // Written straight into the variable before the script runs, so the row does not depend on mov.
  int32_t start;
  std::string statement;  // works on %3
  int32_t expected;
};

// Needs no members, as each row builds its own harness. The rows are registered under the Table
// prefix, so the plain tests of the same suite name further down do not clash with this fixture.
class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, StoresTheWrappedResult) {
  const ArithmeticCase& c = GetParam();
  ScriptHarness h(c.statement + "\nend\n");
  h.engine->vars.numbers[3] = c.start;
  RunStatements(h);
  EXPECT_EQ(h.engine->vars.numbers[3], c.expected) << c.statement << " from " << c.start;
}

// Results wrap at 32 bits: 46341*46341 is 2147488281, and minus 2^32 that gives -2147479015.
// Division truncates toward zero, so -7 div 2 is -3, and the remainder takes the sign of the
// dividend, so -7 mod 2 is -1. INT_MIN with -1 is undefined for plain int division in C++, hence
// the rows that fix its results as INT_MIN and 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Arithmetic,
    ::testing::Values(ArithmeticCase{5, "add %3,3", 8}, ArithmeticCase{5, "add %3,-8", -3},
                      ArithmeticCase{INT_MAX, "add %3,1", INT_MIN}, ArithmeticCase{INT_MIN, "add %3,-1", INT_MAX},
                      ArithmeticCase{5, "sub %3,8", -3}, ArithmeticCase{INT_MIN, "sub %3,1", INT_MAX},
                      ArithmeticCase{0, "sub %3,-2147483648", INT_MIN}, ArithmeticCase{-7, "mul %3,3", -21},
                      ArithmeticCase{65536, "mul %3,65536", 0}, ArithmeticCase{46341, "mul %3,46341", -2147479015},
                      ArithmeticCase{-7, "div %3,2", -3}, ArithmeticCase{7, "div %3,-2", -3},
                      ArithmeticCase{-7, "div %3,-2", 3}, ArithmeticCase{1, "div %3,2", 0},
                      ArithmeticCase{INT_MIN, "div %3,-1", INT_MIN}, ArithmeticCase{-7, "mod %3,2", -1},
                      ArithmeticCase{7, "mod %3,-2", 1}, ArithmeticCase{-7, "mod %3,-2", -1},
                      ArithmeticCase{6, "mod %3,3", 0}, ArithmeticCase{INT_MIN, "mod %3,-1", 0},
                      ArithmeticCase{INT_MIN, "mod %3,7", -2}, ArithmeticCase{41, "inc %3", 42},
                      ArithmeticCase{INT_MAX, "inc %3", INT_MIN}, ArithmeticCase{0, "dec %3", -1},
                      ArithmeticCase{INT_MIN, "dec %3", INT_MAX}, ArithmeticCase{2, "add %3,%3", 4},
                      ArithmeticCase{9, "mul %3 , -1", -9}));

// %%0 means the variable whose index is in %0. With 7 there, both statements work on %7: 0+5-1 =
// 4.
TEST(Arithmetic, TargetIndexMayComeFromAVariable) {
  ScriptHarness h("add %%0,5\nsub %%0,1\nend\n");
  h.engine->vars.numbers[0] = 7;
  RunStatements(h);
  EXPECT_EQ(h.engine->vars.numbers[7], 4);
}

TEST(Arithmetic, DivisionByZeroIsReportedAndLeavesTheVariable) {
  // Each command is tried with a literal zero and with %4, which nothing sets and which is
  // therefore still 0.
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {{"div %3,0", "０で除算しました。"}, {"mod %3,0", "０で剰余演算しました。"},
               {"div %3,%4", "０で除算しました。"}, {"mod %3,%4", "０で剰余演算しました。"}};
  for (const Case& c : cases) {
    ScriptHarness h(std::string(c.statement) + "\nend\n");
    h.engine->vars.numbers[3] = 17;
    ScriptError e = h.expectError([&] { RunStatements(h); });
    EXPECT_EQ(Utf8(e.caption), "０除算エラー") << c.statement;
    EXPECT_EQ(MessageLine(e), c.message) << c.statement;
    // The message also has to carry the script position; the statement is the first line of its
    // script.
    EXPECT_NE(Utf8(e.message).find("0.txt line:1"), std::string::npos) << c.statement;
    // The check for zero must come before the store, so the old 17 is still there.
    EXPECT_EQ(h.engine->vars.numbers[3], 17) << c.statement;
  }
}

TEST(Commands, WrongTargetFormsReportTheirOwnMessages) {
  struct Case {
    const char* statement;
    // Compared as a whole line, so the texts are fixed exactly. A wrong third argument of date or
    // time gives the same text as a wrong second one.
    const char* message;
    // Needed for chkdbg, which has to run in Define mode: in Run mode it would fail as an unknown
    // command before its argument is looked at.
    RunMode mode;
  } cases[] = {
      {"add 5,1", "addの第一引数は数字／文字変数です。", RunMode::Run},
      {"sub $0,1", "subの第一引数は数字変数です。", RunMode::Run},
      {"mul $0,1", "mulの第一引数は数字変数です。", RunMode::Run},
      {"div $0,1", "divの第一引数は数字変数です。", RunMode::Run},
      {"mod ?0[1],1", "modの第一引数は数字変数です。", RunMode::Run},
      {"inc $0", "incの引数は数字変数です。", RunMode::Run},
      {"dec 4", "decの引数は数字変数です。", RunMode::Run},
      {"rnd $0,3", "rndの第一引数は数字変数です。", RunMode::Run},
      {"rnd2 $0,1,3", "rnd2の第一引数は数字変数です。", RunMode::Run},
      {"itoa %0,12", "itoaの第一引数は文字変数です。", RunMode::Run},
      {"atoi $0,\"12\"", "itoaの第一引数は文字変数です。", RunMode::Run},
      {"len $0,\"ab\"", "lenの第一引数は数字変数です。", RunMode::Run},
      {"mid %0,\"ab\",0,1", "midの第一引数は文字変数です。", RunMode::Run},
      {"date $0,%1,%2", "dateの第一引数は数字変数です。", RunMode::Run},
      {"date %0,$1,%2", "dateの第ニ引数は数字変数です。", RunMode::Run},
      {"date %0,%1,2", "dateの第ニ引数は数字変数です。", RunMode::Run},
      {"time 0,%1,%2", "timeの第一引数は数字変数です。", RunMode::Run},
      {"time %0,$1,%2", "timeの第ニ引数は数字変数です。", RunMode::Run},
      {"time %0,%1,$2", "timeの第ニ引数は数字変数です。", RunMode::Run},
      {"getreg %0,\"software\",\"x\"", "getregの第一引数は文字変数です。", RunMode::Run},
      {"getini %0,\"a.ini\",\"s\",\"k\"", "getiniの第一引数は文字変数です。", RunMode::Run},
      {"getversion $0", "getversionの第一引数は数字変数です。", RunMode::Run},
      {"chkdbg $0", "chkdbgの第一引数は数字変数です。", RunMode::Define},
  };
  for (const Case& c : cases) {
    ScriptHarness h(std::string(c.statement) + "\nend\n");
    ScriptError e = h.expectError([&] { RunStatements(h, c.mode); });
    EXPECT_EQ(Utf8(e.caption), "構文エラー") << c.statement;
    EXPECT_EQ(MessageLine(e), c.message) << c.statement;
  }
}

TEST(Commands, ChkdbgIsOnlyKnownInTheDefineBlock) {
  ScriptHarness h("chkdbg %0\nend\n");
  ScriptError e = h.expectError([&] { RunStatements(h, RunMode::Run); });
  // Outside the define block the name is refused like any unknown command, so not even its
  // argument matters.
  EXPECT_EQ(MessageLine(e), "不正な命令\"chkdbg\"です。");
}

// The value limits apply after the stores of exactly these commands, to every
// limited variable (here %10, which is out of range before the command).
TEST(IntLimits, ApplyAfterTheClampingStoresOnly) {
  struct Case {
    const char* statement;
    // Whether running the statement pulls every limited variable back into its range, not only its
    // own target.
    bool clamps;
  } cases[] = {
      {"add %0,1", true},        {"sub %0,1", true},          {"mul %0,2", true},
      {"div %0,1", true},        {"mod %0,5", true},          {"inc %0", true},
      {"dec %0", true},          {"rnd %0,5", true},          {"rnd2 %0,1,5", true},
      {"getversion %0", true},   {"add $0,\"x\"", false},     {"itoa $0,5", false},
      {"atoi %0,\"5\"", false},  {"len %0,\"abc\"", false},   {"mid $0,\"abc\",0,1", false},
      {"date %0,%1,%2", false},  {"time %0,%1,%2", false},
  };
  for (const Case& c : cases) {
    ScriptHarness h(std::string(c.statement) + "\nend\n");
    Variables& vars = h.engine->vars;
    // Limits are set by hand here, so the entry and the count of limited variables have to be
    // changed together.
    vars.limits[10] = IntLimit{0, 100};
    vars.limitedCount = 1;
    // Written directly and so not clamped yet. No statement in the table stores to %10, so a
    // change to 100 can only come from the pass over all limited variables.
    vars.numbers[10] = 150;
    RunStatements(h);
    EXPECT_EQ(vars.numbers[10], c.clamps ? 100 : 150) << c.statement;
  }
}

TEST(IntLimits, ClampTheStoredTargetItself) {
  struct Case {
    const char* statement;
    // %0 starts at 0 with the limits 0 to 100: sub 5 gives -5 and is raised to 0, and getversion
    // stores 198, which is cut to 100. atoi is not a clamping store, so its 150 stays.
    int32_t expected;
  } cases[] = {{"add %0,150", 100}, {"sub %0,5", 0},       {"getversion %0", 100},
               {"rnd2 %0,200,300", 100}, {"atoi %0,\"150\"", 150}, {"len %0,\"abc\"", 3}};
  for (const Case& c : cases) {
    ScriptHarness h(std::string(c.statement) + "\nend\n");
    Variables& vars = h.engine->vars;
    vars.limits[0] = IntLimit{0, 100};
    vars.limitedCount = 1;
    RunStatements(h);
    EXPECT_EQ(vars.numbers[0], c.expected) << c.statement;
  }
}

TEST(Strings, AddAppends) {
  // The last add uses $1 as both source and target, so the old content has to be doubled exactly
  // once.
  ScriptHarness h("add $0,\"abc\"\nadd $0,\"def\"\nadd $1,\"日本\"\nadd $1,$1\nend\n");
  RunStatements(h);
  EXPECT_EQ(h.engine->vars.strings[0], "abcdef");
  // Script strings are held in Shift-JIS, so the expected UTF-8 literal is converted before the
  // comparison.
  EXPECT_EQ(h.engine->vars.strings[1], Sjis("日本日本"));
}

TEST(Strings, ItoaWritesDecimal) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {{"0", "0"}, {"-12", "-12"}, {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"}};
  for (const Case& c : cases) {
    ScriptHarness h(std::string("itoa $5,") + c.value + "\nend\n");
    // Old content shows that itoa replaces the string, where add would append to it.
    h.engine->vars.strings[5] = "old";
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.strings[5], c.text) << c.value;
  }
}

TEST(Strings, AtoiTakesTheLeadingNumber) {
  // Leading spaces and one sign are accepted, and reading stops at the first other character: "1
  // 2" gives 1 and "- 5" gives 0. Values beyond 32 bits stop at INT_MAX or INT_MIN instead of
  // wrapping, and full-width digits do not count as digits.
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"12abc", 12},          {"abc", 0},           {"", 0},
               {"  -34x", -34},        {"+5", 5},            {"0012", 12},
               {"1 2", 1},             {"- 5", 0},           {"99999999999", INT_MAX},
               {"-2147483648", INT_MIN}, {"-99999999999", INT_MIN}, {"１２", 0}};
  for (const Case& c : cases) {
    ScriptHarness h(std::string("atoi %2,\"") + c.text + "\"\nend\n");
    // A value that no row expects, so a result of 0 shows a real store and not an untouched
    // variable.
    h.engine->vars.numbers[2] = 77;
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.numbers[2], c.value) << c.text;
  }
}

TEST(Strings, LenCountsBytes) {
  struct Case {
    const char* text;
    // Bytes in Shift-JIS, where a kana takes two: "aあ" is 1+2 = 3.
    int32_t length;
  } cases[] = {{"abc", 3}, {"", 0}, {"あい", 4}, {"aあ", 3}};
  for (const Case& c : cases) {
    ScriptHarness h(std::string("len %1,\"") + c.text + "\"\nend\n");
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.numbers[1], c.length) << c.text;
  }
}

TEST(Strings, LenOfAStringVariable) {
  ScriptHarness h("len %1,$4\nend\n");
  h.engine->vars.strings[4] = Sjis("かな");
  RunStatements(h);
  EXPECT_EQ(h.engine->vars.numbers[1], 4);
}

TEST(Strings, MidCutsBytes) {
  // Six bytes, two for each character, so start 2 with count 2 is exactly the middle one.
  const std::string kana = Sjis("あいう");
  // A count beyond the end is cut to what is left, and a start at or past the end gives an empty
  // string without an error.
  struct Case {
    std::string text;
    int start;
    int count;
    std::string result;
  } cases[] = {
      {"abcdef", 1, 3, "bcd"}, {"abcdef", 0, 6, "abcdef"}, {"abc", 1, 10, "bc"},
      {"abc", 3, 2, ""},       {"abc", 50, 2, ""},         {"abc", 1, 0, ""},
      {kana, 2, 2, kana.substr(2, 2)},
      // An odd start cuts a character in half; the command does not correct it.
      {kana, 1, 2, kana.substr(1, 2)},
  };
  for (const Case& c : cases) {
    // The text goes in through $1 and not as a literal, since it is already in Shift-JIS when the
    // row is built.
    ScriptHarness h("mid $0,$1," + std::to_string(c.start) + "," + std::to_string(c.count) + "\nend\n");
    h.engine->vars.strings[0] = "previous";
    h.engine->vars.strings[1] = c.text;
    RunStatements(h);
    EXPECT_EQ(h.engine->vars.strings[0], c.result) << c.start << "," << c.count;
  }
}

TEST(Strings, MidRefusesNegativeStartOrCount) {
  for (const char* statement : {"mid $0,\"abc\",-1,2", "mid $0,\"abc\",0,-1"}) {
    ScriptHarness h(std::string(statement) + "\nend\n");
    h.engine->vars.strings[0] = "kept";
    ScriptError e = h.expectError([&] { RunStatements(h); });
    EXPECT_EQ(Utf8(e.caption), "パラメータエラー") << statement;
    EXPECT_EQ(MessageLine(e), "midの開始位置と長さには０以上の数を指定してください。") << statement;
    // The parameters are checked before the store, so a refused mid leaves its target as it was.
    EXPECT_EQ(h.engine->vars.strings[0], "kept");
  }
}

// A script of count statements "COMMAND %i,ARGS" for i = 0..count-1.
std::string Repeated(const std::string& command, const std::string& args, int count) {
  std::string script;
  // Each statement gets its own target, so all draws can be read after one run. Repeated("rnd",
  // "6", 2) gives "rnd %0,6", "rnd %1,6" and "end".
  for (int i = 0; i < count; ++i) script += command + " %" + std::to_string(i) + "," + args + "\n";
  return script + "end\n";
}

std::vector<int32_t> RunSeeded(const std::string& script, uint32_t seed, int count) {
  ScriptHarness h(script);
  // Seeding has to come after the harness is built and before the first statement, so that the
  // first draw is the first of the sequence.
  h.engine->random.seed(seed);
  RunStatements(h);
  // Returns %0 to %(count-1), matching the targets of Repeated; count must not be larger than the
  // number of variables.
  return std::vector<int32_t>(h.engine->vars.numbers.begin(), h.engine->vars.numbers.begin() + count);
}

TEST(Random, RndComesFromTheEngineGeneratorInItsRange) {
  const int count = 300;
  const std::vector<int32_t> values = RunSeeded(Repeated("rnd", "6", count), 12345, count);
  // A second generator with the same seed, stepped once for each statement. If a command drew more
  // than once, or anything else used the engine's generator, all later values would differ.
  std::minstd_rand mirror(12345);
  std::set<int32_t> seen;
  for (int i = 0; i < count; ++i) {
    // The generator yields less than 2^31, so dropping the low 16 bits leaves 0 to 32767. The
    // command's value is the remainder of that, for example 32767 % 6 = 1.
    const int32_t r = static_cast<int32_t>((mirror() >> 16) & 0x7FFF);
    EXPECT_EQ(values[i], r % 6) << i;
    seen.insert(values[i]);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5}));
  // The same seed must repeat the whole sequence and another seed must change it.
  EXPECT_EQ(RunSeeded(Repeated("rnd", "6", count), 12345, count), values);
  EXPECT_NE(RunSeeded(Repeated("rnd", "6", count), 54321, count), values);
}

TEST(Random, Rnd2CoversItsInclusiveRange) {
  const int count = 300;
  std::set<int32_t> seen;
  for (int32_t v : RunSeeded(Repeated("rnd2", "-3,3", count), 7, count)) seen.insert(v);
  EXPECT_EQ(seen, (std::set<int32_t>{-3, -2, -1, 0, 1, 2, 3}));
  // With equal bounds the range is 9-9+1 = 1, so each draw gives 9.
  for (int32_t v : RunSeeded(Repeated("rnd2", "9,9", 20), 7, 20)) EXPECT_EQ(v, 9);
}

TEST(Random, ValuesStayWithinTheGeneratorsRange) {
  const int count = 300;
  int32_t highest = 0;
  for (int32_t v : RunSeeded(Repeated("rnd", "1000000", count), 99, count)) {
    EXPECT_GE(v, 0);
    // A draw is at most 32767, so a range of 1000000 is never filled; the remainder leaves the
    // draw unchanged.
    EXPECT_LE(v, 32767);
    highest = std::max(highest, v);
  }
  // Guards against a source that covers only the lower half of the range, which the two bounds
  // above would let through.
  EXPECT_GT(highest, 16384);
  // The widest range does not overflow: low + value.
  for (int32_t v : RunSeeded(Repeated("rnd2", "-2147483648,2147483647", count), 99, count)) {
    EXPECT_GE(v, INT_MIN);
    // The width of this range is 2^32, which wraps to 0 in 32 bits and would look like an empty
    // range. The result has to be INT_MIN plus a draw of at most 32767.
    EXPECT_LE(v, INT_MIN + 32767);
  }
}

TEST(Random, NegativeRangesBehaveAsTheRemainder) {
  const int count = 200;
  std::set<int32_t> seen;
  for (int32_t v : RunSeeded(Repeated("rnd", "-3", count), 5, count)) seen.insert(v);
  // The draw is never negative and a C++ remainder takes the sign of the dividend, so % -3 gives
  // the same values as % 3.
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2}));
  // rnd2 5,2: the range 2-5+1 = -2 gives 5 + (0 or 1).
  seen.clear();
  for (int32_t v : RunSeeded(Repeated("rnd2", "5,2", count), 5, count)) seen.insert(v);
  EXPECT_EQ(seen, (std::set<int32_t>{5, 6}));
}

TEST(Random, AnEmptyRangeIsReported) {
  // An empty range would mean a remainder by zero: rnd2 5,4 has 4-5+1 = 0. Only a range of exactly
  // 0 is refused, which is why 5,2 still works.
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {{"rnd %0,0", "rndの第二引数に０が指定されました。"},
               {"rnd2 %0,5,4", "rnd2の範囲が空です。第三引数は第二引数以上にしてください。"}};
  for (const Case& c : cases) {
    ScriptHarness h(std::string(c.statement) + "\nend\n");
    h.engine->vars.numbers[0] = 3;
    ScriptError e = h.expectError([&] { RunStatements(h); });
    EXPECT_EQ(Utf8(e.caption), "パラメータエラー") << c.statement;
    EXPECT_EQ(MessageLine(e), c.message) << c.statement;
    // The error has to come before the store, so the 3 is kept.
    EXPECT_EQ(h.engine->vars.numbers[0], 3);
  }
}

// Turns calendar values into the form of std::tm, which counts years from 1900 and months from 0.
// The weekday and the other fields stay 0.
std::tm Broken(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(DateTime, FieldsOfALocalTime) {
  // The year is cut to two digits: 2002 is held as 102 and gives 2, while 2000 is held as 100 and
  // gives 0.
  EXPECT_EQ(DateFields(Broken(2002, 3, 15, 0, 0, 0)), (std::array<int32_t, 3>{2, 3, 15}));
  EXPECT_EQ(DateFields(Broken(1999, 12, 31, 0, 0, 0)), (std::array<int32_t, 3>{99, 12, 31}));
  EXPECT_EQ(DateFields(Broken(2000, 1, 1, 0, 0, 0)), (std::array<int32_t, 3>{0, 1, 1}));
  EXPECT_EQ(TimeFields(Broken(2024, 6, 1, 23, 59, 58)), (std::array<int32_t, 3>{23, 59, 58}));
  EXPECT_EQ(TimeFields(Broken(2024, 6, 1, 0, 5, 0)), (std::array<int32_t, 3>{0, 5, 0}));
}

// Runs date and time; retries when the clock passed a minute meanwhile.
void RunDateTime(std::array<int32_t, 6>& stored, std::tm& expected) {
  // After three attempts that each crossed a minute, the values of the last one are left in place.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t before = std::time(nullptr);
    ScriptHarness h("date %0,%1,%2\ntime %3,%4,%5\nend\n");
    RunStatements(h);
    const std::time_t after = std::time(nullptr);
    // Copied at once, because localtime returns a pointer to storage that a later call may
    // overwrite.
    expected = *std::localtime(&before);
    for (int i = 0; i < 6; ++i) stored[i] = h.engine->vars.numbers[i];
    // If both readings lie in the same minute, the script's date, hour and minute must equal those
    // of the first reading; only the seconds may differ.
    if (before / 60 == after / 60) return;
  }
}

TEST(DateTime, CommandsStoreTheLocalDateAndTime) {
  std::array<int32_t, 6> stored{};
  std::tm now{};
  RunDateTime(stored, now);
  EXPECT_EQ(stored[0], (now.tm_year + 1900) % 100);
  EXPECT_EQ(stored[1], now.tm_mon + 1);
  EXPECT_EQ(stored[2], now.tm_mday);
  EXPECT_EQ(stored[3], now.tm_hour);
  EXPECT_EQ(stored[4], now.tm_min);
  // The expected time was read before the script ran, so the stored second may be slightly later.
  EXPECT_NEAR(stored[5], now.tm_sec, 2);
}

TEST(DateTime, TimeFollowsTheLocalZone) {
  const char* old = std::getenv("TZ");
  // Copied, because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  const std::string saved = old ? old : "";
  std::array<int32_t, 6> utc{}, tokyo{};
  std::tm ignored{};
  setenv("TZ", "UTC0", 1);
  RunDateTime(utc, ignored);
  // In this POSIX notation the sign is reversed: JST-9 lies nine hours ahead of UTC.
  setenv("TZ", "JST-9", 1);
  RunDateTime(tokyo, ignored);
  // The environment belongs to the whole process, so later tests would otherwise run in the Tokyo
  // zone. A variable that was not set before is removed, not set to an empty string.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // The remainder covers the change of day: 20 in UTC is 5 in Tokyo.
  EXPECT_EQ((utc[3] + 9) % 24, tokyo[3]);
  EXPECT_EQ(utc[4], tokyo[4]);
}

TEST(System, GetversionIs198) {
  ScriptHarness h("getversion %9\nend\n");
  RunStatements(h);
  EXPECT_EQ(h.engine->vars.numbers[9], 198);
}

TEST(System, ChkdbgTestsTheMarkerFile) {
  struct Case {
    const char* file;  // created in the game folder, or nullptr
    // True makes the name a folder, which must not count as the marker.
    bool folder;
    int32_t expected;
  } cases[] = {{nullptr, false, 0}, {"27182818", false, 1}, {"27182818", true, 0}, {"271828180", false, 0}};
  // The last row has one more digit than the marker, so a name that merely begins with it must
  // give 0.
  for (const Case& c : cases) {
    GameFolder game;
    // Writing a file below the name makes the name itself a folder.
    if (c.file && c.folder) game.write(std::string(c.file) + "/inside", "");
    if (c.file && !c.folder) game.write(c.file, "");
    ScriptHarness h("chkdbg %0\nend\n");
    h.engine->life.gameFolder = game.path();
    // Neither possible result, so both 0 and 1 show that the command stored something.
    h.engine->vars.numbers[0] = 5;
    RunStatements(h, RunMode::Define);
    EXPECT_EQ(h.engine->vars.numbers[0], c.expected) << (c.file ? c.file : "none") << c.folder;
  }
}

}  // namespace
