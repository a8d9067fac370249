// Variables, arrays, aliases and value limits as scripts see them: the
// readers working together with the stores, and the errors of the stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_run.h"

namespace {

// Runs short scripts through RunScript, one text for the define block and one for the start block,
// and checks the variables, arrays and error texts left behind. Two tables drive the parameterized
// tests: one for scripts that must succeed, one for scripts that must stop with an exact caption
// and message. The single tests look into the engine's array records or build long scripts in
// loops. A run is checked for success before its values are read, because a stopped script leaves
// later targets at their old values.
struct ReaderCase {
  const char* what;
  const char* define;
  const char* start;
  // Pairs of a variable's number and the value expected in it after the run. Only the listed
  // variables are compared, so a row says nothing about others it changes.
  std::vector<std::pair<int, int32_t>> numbers;
  std::vector<std::pair<int, std::string>> strings;
};

class ReaderInterplay : public testing::TestWithParam<ReaderCase> {};

// The success check is an ASSERT, so a script that stops with an error reports its caption and
// message once instead of a string of wrong values. After that each mismatch is reported on its
// own, with % for numbers and $ for strings.
TEST_P(ReaderInterplay, StoresWhatTheReadersRead) {
  const ReaderCase& c = GetParam();
  auto r = RunScript(c.define, c.start);
  ASSERT_FALSE(r->failed()) << r->caption() << ": " << r->message();
  for (const auto& [index, value] : c.numbers) EXPECT_EQ(r->num(index), value) << "%" << index;
  for (const auto& [index, value] : c.strings) EXPECT_EQ(r->str(index), value) << "$" << index;
}

// Each row chains readers: in the first, %5 holds 7 and %7 holds 42, so %%5 reads %7 and gives 42.
// With ?0[1] = 3 and ?0[3] = 8, ?0[?0[1]] gives 8. Aliases of the two kinds live apart, so one
// name can be both 4 and "x", and the names of commands are free for aliases. The tests are named
// by index because gtest allows no blanks in a test name, and the descriptions are full of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderInterplay,
    testing::Values(
        ReaderCase{"variable holding an index", "", "mov %5,7:mov %7,42:mov %1,%%5", {{1, 42}}, {}},
        ReaderCase{"index of the target from a variable", "", "mov %5,9:mov %%5,3", {{9, 3}, {5, 9}}, {}},
        ReaderCase{"signed literals", "", "mov %1,-12:mov %2,+7:mov %3,-0", {{1, -12}, {2, 7}, {3, 0}}, {}},
        ReaderCase{"blanks around the parts", "", "mov  %  1 ,  5  ", {{1, 5}}, {}},
        ReaderCase{"array element from a variable index", "dim ?0[3]", "mov %3,2:mov ?0[%3],11:mov %1,?0[2]",
                   {{1, 11}}, {}},
        ReaderCase{"array element as a variable index", "dim ?0[3]", "mov ?0[2],9:mov %9,5:mov %1,%?0[2]",
                   {{1, 5}}, {}},
        ReaderCase{"array element as an array index", "dim ?0[3]", "mov ?0[1],3:mov ?0[3],8:mov %1,?0[?0[1]]",
                   {{1, 8}}, {}},
        ReaderCase{"blanks before the closing bracket", "dim ?0[3]", "mov ?0[ 2 ],6:mov %1,?0[2 ]", {{1, 6}}, {}},
        ReaderCase{"numeric alias as a value", "numalias seven,7", "mov %1,seven", {{1, 7}}, {}},
        ReaderCase{"numeric alias as a variable number", "numalias slot,10", "mov %slot,3", {{10, 3}}, {}},
        ReaderCase{"numeric alias made of an earlier one", "numalias a,5\nnumalias b,a", "mov %1,b", {{1, 5}}, {}},
        ReaderCase{"numeric alias as an array number and bound", "numalias arr,3\nnumalias top,4\ndim ?arr[2][top]",
                   "mov ?arr[1][top],8:mov %1,?3[1][4]", {{1, 8}}, {}},
        ReaderCase{"numeric and string alias of one name", "numalias same,4\nstralias same,\"x\"",
                   "mov %1,same:mov $1,same", {{1, 4}}, {{1, "x"}}},
        ReaderCase{"alias named like a command", "numalias goto,6\nstralias mov,\"m\"", "mov %1,goto:mov $1,mov",
                   {{1, 6}}, {{1, "m"}}},
        ReaderCase{"alias names fold to lower case", "numalias MixedCase,9", "mov %1,mixedcase:mov %2,MIXEDCASE",
                   {{1, 9}, {2, 9}}, {}},
        ReaderCase{"string variable from a variable index", "", "mov %2,3:mov $3,\"abc\":mov $1,$%2", {}, {{1, "abc"}}},
        ReaderCase{"string with Japanese text", "stralias name,\"名前\"", "mov $4,name:mov $5,\"テキスト\"", {},
                   {{4, "名前"}, {5, "テキスト"}}},
        ReaderCase{"string store replaces the old text", "", "mov $1,\"long old text\":mov $1,\"new\"", {},
                   {{1, "new"}}},
        ReaderCase{"last variable of each kind", "", "mov %4095,1:mov $4095,\"z\"", {{4095, 1}}, {{4095, "z"}}}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return "case" + std::to_string(info.index); });

// Bounds are inclusive: dim ?3[2][4] has indices 0 to 2 and 0 to 4, which makes 3 * 5 = 15
// elements. The last index runs fastest, so ?3[1][2] lies at 1 * 5 + 2 = 7 and ?3[2][4] at 2 * 5 +
// 4 = 14. The size is asserted first, since the checks below index the vector directly.
TEST(Arrays, ElementsAreRowMajorAndStartAtZero) {
  auto r = RunScript("dim ?3[2][4]", "mov ?3[1][2],7:mov ?3[2][4],9:mov %1,?3[0][0]");
  ASSERT_FALSE(r->failed()) << r->message();
  const ArrayRecord* array = FindArray(r->engine().vars, 3);
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->elements.size(), 15u);
  EXPECT_EQ(array->bounds, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(array->elements[1 * 5 + 2], 7);
  EXPECT_EQ(array->elements[14], 9);  // ?3[2][4] is the last element
  // An element that was never written reads as 0.
  EXPECT_EQ(r->num(1), 0);
}

// movl takes one index fewer than the array has dimensions and fills the row they select. Row 1 of
// ?3[2][4] covers elements 5 to 9, so it needs five values, one more than the bound 4; the rows on
// both sides must stay 0.
TEST(Arrays, MovlFillsOneRowOfTheLastDimension) {
  auto r = RunScript("dim ?3[2][4]", "movl ?3[1],10,11,12,13,14");
  ASSERT_FALSE(r->failed()) << r->message();
  const ArrayRecord* array = FindArray(r->engine().vars, 3);
  ASSERT_NE(array, nullptr);
  const std::vector<int32_t> expected = {0, 0, 0, 0, 0, 10, 11, 12, 13, 14, 0, 0, 0, 0, 0};
  EXPECT_EQ(array->elements, expected);
}

// With a single dimension no index is given at all, and the bound 2 asks for three values. They
// may be variables or signed literals: %5 was never set and gives 0.
TEST(Arrays, MovlOnAOneDimensionalArrayFillsIt) {
  auto r = RunScript("dim ?1[2]", "movl ?1,%5,-2,3");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(FindArray(r->engine().vars, 1)->elements, (std::vector<int32_t>{0, -2, 3}));
}

// The limit belongs to the variable %0, not to the array ?0 that has the same number. The second
// mov stores to a variable and so applies the limits, and even then the element keeps its 100.
TEST(Arrays, ArrayStoresAreNotLimited) {
  auto r = RunScript("intlimit 0,0,5\ndim ?0[1]", "mov ?0[0],100:mov %1,?0[0]");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(FindArray(r->engine().vars, 0)->elements[0], 100);
}

// Each bound of 1 gives two elements, so twenty of them make 2^20 = 1048576, well inside the limit
// for all arrays together. The error table has the case of 21 dimensions, which is refused.
TEST(Arrays, TwentyDimensionsAreAllowed) {
  std::string dims, refs;
  for (int i = 0; i < 20; ++i) {
    dims += "[1]";
    refs += "[1]";
  }
  auto r = RunScript("dim ?7" + dims, "mov ?7" + refs + ",5:mov %1,?7" + refs);
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(1), 5);
  EXPECT_EQ(FindArray(r->engine().vars, 7)->elements.size(), 1u << 20);
}

// Covers mov3 to mov10. For k = 3 the statement is "mov3 %10,100,101,102", which must fill %10 to
// %12. %9 and %13 are read as well, to catch a run that starts too early or stores one value too
// many.
TEST(MovRuns, EachStoresItsCountOfValues) {
  for (int k = 3; k <= 10; ++k) {
    std::string statement = "mov";
    statement.append(std::to_string(k)).append(" %10");
    for (int i = 0; i < k; ++i) statement.append(",").append(std::to_string(100 + i));
    auto r = RunScript("", statement);
    ASSERT_FALSE(r->failed()) << statement << ": " << r->message();
    for (int i = 0; i < k; ++i) EXPECT_EQ(r->num(10 + i), 100 + i) << statement;
    EXPECT_EQ(r->num(10 + k), 0) << statement;
    EXPECT_EQ(r->num(9), 0) << statement;
  }
}

// The run ends exactly on %4095, the highest variable. The error table has the run that goes one
// further.
TEST(MovRuns, ReachTheLastVariable) {
  auto r = RunScript("", "mov3 %4093,1,2,3");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(4093), 1);
  EXPECT_EQ(r->num(4095), 3);
}

// If each value were stored as soon as it was read, %1 would get the new 7 from %0, and %2 would
// then copy that 7 instead of the 5.
TEST(MovRuns, ValuesAreReadBeforeAnyIsStored) {
  auto r = RunScript("", "mov %1,5:mov3 %0,7,%0,%1");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(0), 7);
  EXPECT_EQ(r->num(1), 0);  // the old %0
  EXPECT_EQ(r->num(2), 5);  // the old %1
}

// Every script runs with %10 limited to 0..100 and %11 to 3..8. A value outside is pulled to the
// nearer end and raises no error, so each run must succeed.
TEST(IntLimit, ClampsTheStoresThatApplyLimits) {
  struct Case {
    const char* start;
    int index;
    int32_t expected;
  };
  // mov3 %9,1,150,-9 writes three variables, and each gets its own limit: 150 becomes 100 in %10
  // and -9 becomes 3 in %11. The start value of a for loop is clamped too, and its body still runs
  // once when the clamped 3 is already past the end of -40. The last two rows stay inside the
  // limits and show where the counter stops: 3 + 1 = 4, and 1 + 40 = 41.
  const Case cases[] = {
      {"mov %10,150", 10, 100},
      {"mov %10,-5", 10, 0},
      {"mov %10,55", 10, 55},
      {"mov3 %9,1,150,-9", 10, 100},
      {"mov3 %9,1,150,-9", 11, 3},
      {"mov10 %10,200,0,0,0,0,0,0,0,0,0", 10, 100},
      {"for %10=500 to 600\nmov %1,%10\nbreak\nnext", 1, 100},
      {"for %11=-50 to -40\nmov %1,%11\nbreak\nnext", 1, 3},
      {"for %10=1 to 3\nnext", 10, 4},
      {"for %10=1 to 30 step 40\nnext", 10, 41},
  };
  for (const Case& c : cases) {
    auto r = RunScript("intlimit 10,0,100\nintlimit 11,3,8", c.start);
    ASSERT_FALSE(r->failed()) << c.start << ": " << r->message();
    EXPECT_EQ(r->num(c.index), c.expected) << c.start;
  }
}

// A maximum of -1 switches off the minimum as well: 7 lies below the declared 50 and is kept, even
// when %10 is stored again from itself.
TEST(IntLimit, MaximumMinusOneMeansNoLimit) {
  auto r = RunScript("intlimit 10,50,-1", "mov %10,7:mov %11,-3:mov %10,%10");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(10), 7);
}

TEST(IntLimit, LimitDeclaredWhileOutOfRangeActsAtTheNextClampingStore) {
  // %210 is global, so the game reset after the define block keeps it.
  auto r = RunScript("mov %210,999\nintlimit 210,0,10", "mov %1,%210:mov %2,%210");
  ASSERT_FALSE(r->failed()) << r->message();
  // The first mov reads 999 before its store to %1 applies the limits. That store pulls %210 down
  // to 10, which is what the second mov then reads.
  EXPECT_EQ(r->num(1), 999);
  EXPECT_EQ(r->num(2), 10);
  EXPECT_EQ(r->num(210), 10);
}

TEST(IntLimit, LaterStoreOfAnotherVariableClampsAnOutOfRangeOne) {
  // cmp stores without clamping, so %10 stays out of range until the next
  // clamping store, whichever variable that store writes.
  auto r = RunScript("intlimit 10,5,8", "cmp %10,\"a\",\"b\":mov %1,%10:mov %2,0:mov %3,%10");
  ASSERT_FALSE(r->failed()) << r->message();
  // cmp gives -1 because "a" sorts before "b". The value is read before the store to %1 clamps %10
  // up to its minimum of 5, so %1 gets the unclamped -1 and %3 the 5.
  EXPECT_EQ(r->num(1), -1);
  EXPECT_EQ(r->num(3), 5);
}

TEST(IntLimit, ForLoopWithClampedVariableNeverEndsByItself) {
  // %0 is clamped back to 3 at each next, so 3 is visited again.
  auto r = RunScript("intlimit 0,0,3\ndim ?0[9]",
                     "for %0=1 to 5\nif ?0[%0]==1 break *out\nmov ?0[%0],1\nnext\nmov %9,99\n*out\nmov %8,%0");
  ASSERT_FALSE(r->failed()) << r->message();
  EXPECT_EQ(r->num(8), 3);
  // The break jumps to *out, past the mov of 99. Had the loop ended by itself, %9 would hold 99.
  EXPECT_EQ(r->num(9), 0);
  // The marks show the passes: 1, 2 and 3 are visited once each. The next after 3 stores 4, which
  // is clamped to 3, and ?0[3] is already 1, so the break ends the loop.
  EXPECT_EQ(FindArray(r->engine().vars, 0)->elements, (std::vector<int32_t>{0, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
  // Leaving by break with a label must also take the loop off the call stack.
  EXPECT_EQ(r->engine().callStack.depth, 0);
}

// An empty start text means the error is expected in the define block. The caption tells errors of
// syntax from errors of the stores, so both texts are part of what scripts' authors see and are
// compared exactly.
struct ErrorCase {
  const char* what;
  const char* define;
  const char* start;
  const char* caption;
  const char* message;
};

class StoreErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(StoreErrors, ReportTheirCaptionAndMessage) {
  const ErrorCase& c = GetParam();
  auto r = RunScript(c.define, c.start);
  ASSERT_TRUE(r->failed()) << c.what;
  EXPECT_EQ(r->caption(), c.caption) << c.what;
  EXPECT_EQ(r->message(), c.message) << c.what;
}

// Messages about a bound count dimensions from 1: ?3[2][5] on ?3[2][4] names dimension 2, maximum
// 4, given 5. Negative indices get the general index message instead. Size limits count the
// inclusive bounds: [4096][4096] is 4097 * 4097 = 16785409 elements, over 16777216, and two arrays
// of 10000000 each fit alone but not together. An alias defined as BB is reported as bb, since
// names are folded before the comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreErrors,
    testing::Values(
        ErrorCase{"dim without ?", "dim 3[2]", "", "エラー", "Dim文の第一引数は~数字です。"},
        ErrorCase{"dim twice", "dim ?3[2]\ndim ?3[4]", "", "エラー", "配列変数の二重宣言です。"},
        ErrorCase{"dim in run mode", "", "dim ?3[2]", "構文エラー", "不正な命令\"dim\"です。"},
        ErrorCase{"unclosed bracket", "dim ?3[2]", "mov %1,?3[1", "エラー", "配列変数指定が間違っています。"},
        ErrorCase{"too few indices", "dim ?3[2][4]", "mov %1,?3[1]", "エラー", "配列の添字指定が間違っています。"},
        ErrorCase{"too many indices", "dim ?3[2]", "mov ?3[1][1],1", "エラー", "配列の添字指定が間違っています。"},
        ErrorCase{"undeclared array", "", "mov %1,?9[0]", "エラー", "配列の添字指定が間違っています。"},
        ErrorCase{"index above the bound", "dim ?3[2][4]", "mov %1,?3[2][5]", "エラー",
                  "配列の添字が宣言された範囲を超えています（第2次元 最大値4 指定値5）"},
        ErrorCase{"first index above the bound", "dim ?3[2][4]", "mov ?3[3][0],1", "エラー",
                  "配列の添字が宣言された範囲を超えています（第1次元 最大値2 指定値3）"},
        ErrorCase{"index -1", "dim ?3[2]", "mov %1,?3[-1]", "エラー", "配列の添字指定が間違っています。"},
        ErrorCase{"other negative index", "dim ?3[2]", "mov ?3[-7],1", "エラー", "配列の添字指定が間違っています。"},
        ErrorCase{"21 dimensions", "dim ?1[1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]", "",
                  "エラー", "配列の次元は20までです。"},
        ErrorCase{"negative bound", "dim ?1[3][-2]", "", "エラー",
                  "配列の大きさの指定が間違っています（第2次元 指定値-2）"},
        ErrorCase{"array too large", "dim ?1[4096][4096]", "", "エラー",
                  "配列が大きすぎます。全部の配列で16777216要素までです。"},
        ErrorCase{"arrays too large together", "dim ?1[9999999]\ndim ?2[9999999]", "", "エラー",
                  "配列が大きすぎます。全部の配列で16777216要素までです。"},
        ErrorCase{"numeric alias twice", "numalias aa,1\nnumalias aa,2", "", "エラー",
                  "数字エイリアスaaが二重定義されています。"},
        ErrorCase{"string alias twice", "stralias bb,\"1\"\nstralias BB,\"2\"", "", "エラー",
                  "文字列エイリアスbbが二重定義されています。"},
        ErrorCase{"alias without a name", "numalias ,2", "", "構文エラー",
                  "エイリアス名が来るべきところにエイリアス名がありません。"},
        ErrorCase{"unknown numeric alias", "stralias only,\"s\"", "mov %1,only", "構文エラー",
                  "数字がくるべきところに数字がありません。"},
        ErrorCase{"unknown string alias", "numalias only,1", "mov $1,only", "構文エラー",
                  "文字列が来るべきところに文字列がありません。"},
        ErrorCase{"numalias in run mode", "", "numalias aa,1", "構文エラー", "不正な命令\"numalias\"です。"},
        ErrorCase{"intlimit in run mode", "", "intlimit 1,0,1", "構文エラー", "不正な命令\"intlimit\"です。"},
        ErrorCase{"mov to a literal", "", "mov 5,1", "構文エラー", "movの第一引数は数字／文字変数／配列です。"},
        ErrorCase{"mov3 to a string", "", "mov3 $1,1,2,3", "構文エラー", "mov3の第一引数は数字変数です。"},
        ErrorCase{"mov4 to an array", "dim ?1[5]", "mov4 ?1[0],1,2,3,4", "構文エラー",
                  "mov4の第一引数は数字変数です。"},
        ErrorCase{"mov5", "", "mov5 1,1,2,3,4,5", "構文エラー", "mov5の第一引数は数字変数です。"},
        ErrorCase{"mov6", "", "mov6 a", "構文エラー", "mov6の第一引数は数字変数です。"},
        ErrorCase{"mov7", "", "mov7 $0", "構文エラー", "mov7の第一引数は数字変数です。"},
        ErrorCase{"mov8", "", "mov8 ?0", "構文エラー", "mov8の第一引数は数字変数です。"},
        ErrorCase{"mov9", "", "mov9 9", "構文エラー", "mov9の第一引数は数字変数です。"},
        ErrorCase{"mov10", "", "mov10 \"x\"", "構文エラー", "mov10の第一引数は数字変数です。"},
        ErrorCase{"mov3 with too few values", "", "mov3 %1,1,2", "構文エラー",
                  "コンマが必要なところにコンマが有りません。"},
        ErrorCase{"movl without ?", "dim ?1[2]", "movl %1,1,2,3", "エラー", "movlの第一引数は?数字です。"},
        ErrorCase{"movl with every index", "dim ?1[2][2]", "movl ?1[0][0],1,2,3", "エラー",
                  "配列の添字指定が間違っています。"},
        ErrorCase{"movl with too few values", "dim ?1[2]", "movl ?1,1,2", "構文エラー",
                  "コンマが必要なところにコンマが有りません。"},
        ErrorCase{"movl on an undeclared array", "", "movl ?4,1", "エラー", "配列の添字指定が間違っています。"},
        ErrorCase{"variable 4096", "", "mov %4096,1", "エラー", "変数の番号4096は範囲（0～4095）の外です。"},
        ErrorCase{"variable -1", "", "mov %1,%-1", "エラー", "変数の番号-1は範囲（0～4095）の外です。"},
        ErrorCase{"string variable 5000", "", "mov $5000,\"a\"", "エラー",
                  "変数の番号5000は範囲（0～4095）の外です。"},
        ErrorCase{"mov run past the last variable", "", "mov4 %4093,1,2,3,4", "エラー",
                  "変数の番号4096は範囲（0～4095）の外です。"},
        ErrorCase{"intlimit of variable 4096", "intlimit 4096,0,1", "", "エラー",
                  "変数の番号4096は範囲（0～4095）の外です。"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return "case" + std::to_string(info.index); });

// The statements fail late: mov3 lacks its third value, mov4 reaches %4096 only with its fourth
// target, and movl lacks the last of three values. Each must therefore check everything before its
// first store.
TEST(StoreFailures, StoreNothing) {
  // A failing statement leaves its targets as they were; globals would be saved at shutdown.
  struct Case {
    const char* define;
    const char* start;
  };
  const Case cases[] = {
      {"", "mov3 %300,1,2"},
      {"", "mov4 %4093,1,2,3,4"},
      {"dim ?1[2]", "movl ?1,1,2"},
      {"dim ?1[2]", "mov ?1[9],1"},
  };
  for (const Case& c : cases) {
    auto r = RunScript(c.define, c.start);
    ASSERT_TRUE(r->failed()) << c.start;
    // All variables are scanned, not just the targets, so a value stored in the wrong place is
    // found too.
    for (int i = 0; i < kVariableCount; ++i) ASSERT_EQ(r->num(i), 0) << c.start << " %" << i;
    if (const ArrayRecord* a = FindArray(r->engine().vars, 1)) {
      EXPECT_EQ(a->elements, (std::vector<int32_t>{0, 0, 0})) << c.start;
    }
  }
}

// The limit of 4096 holds for each kind alone: 4096 numeric and 4096 string aliases fit into one
// script, while one more of either kind is refused with its own message.
TEST(Aliases, MoreThan4096AreRefused) {
  std::string numbers, strings;
  for (int i = 0; i < 4096; ++i) {
    numbers += "numalias n" + std::to_string(i) + "," + std::to_string(i) + "\n";
    strings += "stralias s" + std::to_string(i) + ",\"v\"\n";
  }
  {
    auto fits = RunScript(numbers + strings, "mov %1,n4095");
    ASSERT_FALSE(fits->failed()) << fits->message();
    EXPECT_EQ(fits->num(1), 4095);
  }

  {
    auto numeric = RunScript(numbers + "numalias extra,1", "");
    EXPECT_EQ(numeric->caption(), "エラー");
    EXPECT_EQ(numeric->message(), "数字エイリアスが多すぎます。");
  }
  auto text = RunScript(strings + "stralias extra,\"x\"", "");
  EXPECT_EQ(text->caption(), "エラー");
  EXPECT_EQ(text->message(), "文字列エイリアスが多すぎます。");
}

// Each dim ?n[0] makes a single element, so the limit on the number of arrays is reached long
// before the one on elements. ?-1 differs from the numbers 0 to 4095 already declared, so it would
// need a new record and is not a second declaration.
TEST(Arrays, MoreThan4096AreRefused) {
  std::string dims;
  for (int i = 0; i < 4096; ++i) dims += "dim ?" + std::to_string(i) + "[0]\n";
  {
    auto fits = RunScript(dims, "mov ?4095[0],3:mov %1,?4095[0]");
    ASSERT_FALSE(fits->failed()) << fits->message();
    EXPECT_EQ(fits->num(1), 3);
  }
  auto over = RunScript(dims + "dim ?-1[0]", "");
  EXPECT_EQ(over->caption(), "エラー");
  EXPECT_EQ(over->message(), "配列変数が多すぎます。");
}

TEST(Errors, ArePlacedAtTheFaultyLine) {
  auto r = RunScript("dim ?3[2]", "mov %1,1\nmov %2,?3[7]");
  ASSERT_TRUE(r->failed());
  EXPECT_EQ(r->errorLine(), 6);
}

}  // namespace
