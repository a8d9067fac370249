// Arithmetic on numeric variables, conversions, string operations, random
// numbers, the date and time, the engine version and the debug-marker test.
//
// Arithmetic is 32-bit two's complement: results outside the range wrap
// around, so INT_MIN / -1 is INT_MIN and INT_MIN % -1 is 0.
#include "core/value_commands.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "platform/file_resolver.h"

namespace {

// Implements the commands that compute a value and store it in a script variable. A handler reads
// its target first, then a comma and each operand, moving the shared script cursor along, and
// stores only after its reads have succeeded. Arithmetic, random numbers and the version go
// through StoreLimited, so the value limits apply to them; atoi, len, date, time and chkdbg write
// the variable directly. The table near the end ties each command name to its handler.
inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

// Keeps the low 32 bits by going through unsigned types: 2147483647 + 1 is 2147483648 in 64 bits
// and comes out as -2147483648.
inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Reads a target %n (numeric) or $n (string) after checking its first byte;
// any other form is the command's own syntax error.
int32_t ReadTarget(Engine& engine, char kind, const char* messageUtf8) {
  SkipBlanks(engine);
  if (At(engine) != kind) ScriptFail(engine, "構文エラー", messageUtf8);
  // Steps over the marker so that the number read next is the variable's index.
  ++engine.script.cursor;
  return CheckVariableIndex(engine, ReadNumberParam(engine));
}

} // namespace

int32_t ReadNumericTarget(Engine& engine, const char* messageUtf8) { return ReadTarget(engine, '%', messageUtf8); }

int32_t ReadStringTarget(Engine& engine, const char* messageUtf8) { return ReadTarget(engine, '$', messageUtf8); }

namespace {

// A numeric store followed by the value limits.
void StoreLimited(Engine& engine, int32_t index, int32_t value) {
  engine.vars.numbers[index] = value;
  // The limits are applied to the variables as a whole, not to one index, so this has to follow
  // the store.
  ApplyIntLimits(engine.vars);
}

// The operand after the target's comma.
int32_t ReadOperand(Engine& engine) {
  ExpectComma(engine);
  return ReadNumberParam(engine);
}

void CmdAdd(Engine& engine) {
  // The blanks are skipped here so that the first byte of the target can choose between appending
  // text and adding numbers.
  SkipBlanks(engine);
  if (At(engine) == '$') {
    const int32_t index = ReadStringTarget(engine, "addの第一引数は数字／文字変数です。");
    ExpectComma(engine);
    StringParam text = ReadStringParam(engine);
    engine.vars.strings[index].append(text.view());
    return;
  }
  // Any first byte other than '$' comes here, so a wrong target is reported by this read with a
  // message that names both forms.
  const int32_t index = ReadNumericTarget(engine, "addの第一引数は数字／文字変数です。");
  const int32_t operand = ReadOperand(engine);
  // Widening before the addition matters: a 32-bit signed sum could overflow, which C++ leaves
  // undefined.
  StoreLimited(engine, index, Wrap(int64_t(engine.vars.numbers[index]) + operand));
}

void CmdSub(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "subの第一引数は数字変数です。");
  const int32_t operand = ReadOperand(engine);
  StoreLimited(engine, index, Wrap(int64_t(engine.vars.numbers[index]) - operand));
}

void CmdMul(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "mulの第一引数は数字変数です。");
  const int32_t operand = ReadOperand(engine);
  // The product of two 32-bit numbers fits in 64 bits, so only Wrap drops bits: 65536 * 65536 is
  // 4294967296 and stores 0.
  StoreLimited(engine, index, Wrap(int64_t(engine.vars.numbers[index]) * operand));
}

void CmdDiv(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "divの第一引数は数字変数です。");
  const int32_t divisor = ReadOperand(engine);
  // Zero has to be refused before the division, which is undefined for it in C++.
  if (divisor == 0) ScriptFail(engine, "０除算エラー", "０で除算しました。");
  // 64-bit division truncates toward zero like the 32-bit one and cannot trap.
  StoreLimited(engine, index, Wrap(int64_t(engine.vars.numbers[index]) / divisor));
}

void CmdMod(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "modの第一引数は数字変数です。");
  const int32_t divisor = ReadOperand(engine);
  if (divisor == 0) ScriptFail(engine, "０除算エラー", "０で剰余演算しました。");
  // The remainder takes the sign of the variable, not of the divisor: -7 mod 3 stores -1.
  StoreLimited(engine, index, Wrap(int64_t(engine.vars.numbers[index]) % divisor));
}

void CmdInc(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "incの引数は数字変数です。");
  StoreLimited(engine, index, Wrap(int64_t(engine.vars.numbers[index]) + 1));
}

void CmdDec(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "decの引数は数字変数です。");
  StoreLimited(engine, index, Wrap(int64_t(engine.vars.numbers[index]) - 1));
}

// The random value modulo range, as the C remainder (so for a negative range
// the value lies in 0 to |range|-1). A range of 0 has no values.
int32_t RandomBelow(Engine& engine, int64_t range, const char* zeroMessageUtf8) {
  if (range == 0) ScriptFail(engine, "パラメータエラー", zeroMessageUtf8);
  // A drawn value of 100 with range 6 gives 4, and with range -6 also 4. Since ScriptRandom ends
  // at 32767, a larger range never gives a result above that.
  return Wrap(ScriptRandom(engine) % range);
}

void CmdRnd(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "rndの第一引数は数字変数です。");
  const int32_t range = ReadOperand(engine);
  StoreLimited(engine, index, RandomBelow(engine, range, "rndの第二引数に０が指定されました。"));
}

void CmdRnd2(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "rnd2の第一引数は数字変数です。");
  const int32_t low = ReadOperand(engine);
  const int32_t high = ReadOperand(engine);
  // Both ends are included, hence the + 1: low 3 and high 8 make a range of 6, and an offset of 4
  // stores 7. The sum is 64-bit because the full span from INT_MIN to INT_MAX has 4294967296
  // values. A high exactly one below low gives 0, which RandomBelow refuses.
  const int64_t range = int64_t(high) - low + 1;
  const int32_t offset = RandomBelow(engine, range, "rnd2の範囲が空です。第三引数は第二引数以上にしてください。");
  StoreLimited(engine, index, Wrap(int64_t(low) + offset));
}

void CmdItoa(Engine& engine) {
  const int32_t index = ReadStringTarget(engine, "itoaの第一引数は文字変数です。");
  const int32_t value = ReadOperand(engine);
  // The longest text, -2147483648, takes 11 characters and the closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  engine.vars.strings[index] = text;
}

} // namespace

int32_t LeadingNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  // At most one sign is taken, and the index moves past it whether it is '-' or '+'.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  // The limit is a magnitude, and the negative side reaches one further: 2147483648 against
  // 2147483647, so that INT_MIN can be read exactly.
  const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
  // Stops at the first byte that is not a digit: "12ab" gives 12, and "abc" gives 0.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Holding the value after each digit, not once at the end, keeps the next multiplication by
    // ten far inside 64 bits however long the text is.
    if (value > limit) value = limit;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

namespace {

void CmdAtoi(Engine& engine) {
  // The message names itoa and a string variable; it is the engine's own text.
  const int32_t index = ReadNumericTarget(engine, "itoaの第一引数は文字変数です。");
  ExpectComma(engine);
  StringParam text = ReadStringParam(engine);
  engine.vars.numbers[index] = LeadingNumber(text.view());
}

void CmdLen(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "lenの第一引数は数字変数です。");
  ExpectComma(engine);
  StringParam text = ReadStringParam(engine);
  engine.vars.numbers[index] = text.size;
}

void CmdMid(Engine& engine) {
  const int32_t index = ReadStringTarget(engine, "midの第一引数は文字変数です。");
  ExpectComma(engine);
  StringParam text = ReadStringParam(engine);
  const int32_t start = ReadOperand(engine);
  const int32_t count = ReadOperand(engine);
  if (start < 0 || count < 0)
    ScriptFail(engine, "パラメータエラー", "midの開始位置と長さには０以上の数を指定してください。");
  // Bytes past the end of the text do not exist: the result ends there.
  const std::string_view source = text.view();
  // substr throws when its start lies past the end, so the start is held at the size. With
  // "abcdef", start 4 and count 5 give "ef", while start 9 becomes 6 and gives an empty text.
  const size_t from = std::min<size_t>(size_t(start), source.size());
  engine.vars.strings[index] = source.substr(from, size_t(count));
}

void StoreDateOrTime(Engine& engine, const char* firstUtf8, const char* laterUtf8, bool date) {
  // All three targets are read before anything is stored, so an error in the third leaves the
  // first two variables as they were.
  int32_t targets[3];
  targets[0] = ReadNumericTarget(engine, firstUtf8);
  for (int i = 1; i < 3; ++i) {
    ExpectComma(engine);
    targets[i] = ReadNumericTarget(engine, laterUtf8);
  }
  // The clock is read once for the three fields, so they belong to the same instant.
  const std::time_t now = std::time(nullptr);
  // localtime returns a pointer to storage that later calls may overwrite, so the result is copied
  // at once.
  const std::tm local = *std::localtime(&now);
  const std::array<int32_t, 3> fields = date ? DateFields(local) : TimeFields(local);
  // Stores run in order: if a target is named twice, the later field stays.
  for (int i = 0; i < 3; ++i) engine.vars.numbers[targets[i]] = fields[i];
}

void CmdDate(Engine& engine) {
  StoreDateOrTime(engine, "dateの第一引数は数字変数です。", "dateの第ニ引数は数字変数です。", true);
}

void CmdTime(Engine& engine) {
  StoreDateOrTime(engine, "timeの第一引数は数字変数です。", "timeの第ニ引数は数字変数です。", false);
}

constexpr int32_t kEngineVersion = 198;

void CmdGetVersion(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "getversionの第一引数は数字変数です。");
  StoreLimited(engine, index, kEngineVersion);
}

void CmdChkDbg(Engine& engine) {
  const int32_t index = ReadNumericTarget(engine, "chkdbgの第一引数は数字変数です。");
  const std::string path = ResolveGameFile(engine.life.gameFolder, "27182818");
  std::error_code ec;
  // An empty path gives 0 without touching the disk. The error_code form reports a failed query as
  // false instead of throwing.
  engine.vars.numbers[index] = !path.empty() && std::filesystem::is_regular_file(path, ec) ? 1 : 0;
}

} // namespace

// Takes bits 16 to 30 of the generator's output. Each call advances the generator, so an extra
// call changes the values that follow for the same seed.
int32_t ScriptRandom(Engine& engine) { return static_cast<int32_t>((engine.random() >> 16) & 0x7FFF); }

std::array<int32_t, 3> DateFields(const std::tm& local) {
  // tm_year counts from 1900 and tm_mon from 0: a tm_year of 124 and tm_mon of 0 give 24 and 1.
  return {(local.tm_year + 1900) % 100, local.tm_mon + 1, local.tm_mday};
}

std::array<int32_t, 3> TimeFields(const std::tm& local) { return {local.tm_hour, local.tm_min, local.tm_sec}; }

namespace {

// The third column spells out the parameters that the handler itself reads, so a change to one
// needs the same change to the other.
constexpr CommandEntry kValueCommands[] = {
    {"add", CommandClass::Common, "(%,n|$,s)", CmdAdd},
    {"sub", CommandClass::Common, "%,n", CmdSub},
    {"mul", CommandClass::Common, "%,n", CmdMul},
    {"div", CommandClass::Common, "%,n", CmdDiv},
    {"mod", CommandClass::Common, "%,n", CmdMod},
    {"inc", CommandClass::Common, "%", CmdInc},
    {"dec", CommandClass::Common, "%", CmdDec},
    {"rnd", CommandClass::Common, "%,n", CmdRnd},
    {"rnd2", CommandClass::Common, "%,n,n", CmdRnd2},
    {"itoa", CommandClass::Common, "$,n", CmdItoa},
    {"atoi", CommandClass::Common, "%,s", CmdAtoi},
    {"len", CommandClass::Common, "%,s", CmdLen},
    {"mid", CommandClass::Common, "$,s,n,n", CmdMid},
    {"date", CommandClass::Common, "%,%,%", CmdDate},
    {"time", CommandClass::Common, "%,%,%", CmdTime},
    {"getversion", CommandClass::Common, "%", CmdGetVersion},
    {"chkdbg", CommandClass::DefineOnly, "%", CmdChkDbg},
};

} // namespace

CommandTable ValueCommands() { return kValueCommands; }
