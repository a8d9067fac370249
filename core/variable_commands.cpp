// Commands that declare and store the script's data: dim, numalias, stralias,
// intlimit, mov, mov3-mov10 and movl.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"

namespace {

// Handles the commands that declare the script's arrays, limits and aliases and those that copy
// values into variables and arrays. The handlers read their parameters in order through the shared
// script cursor and write to engine.vars once the values they need are in hand. Stores to numeric
// variables are followed by ApplyIntLimits; stores to arrays and strings are not. The run and row
// forms collect their values first, so a failed read leaves the old data whole.
inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

// Reads the variable number after a '%' or '$' that the caller has stepped over.
int32_t ReadVariableIndex(Engine& engine) { return CheckVariableIndex(engine, ReadNumberParam(engine)); }

void CmdDim(Engine& engine) {
  SkipBlanks(engine);
  if (At(engine) != '?') ScriptFail(engine, "エラー", "Dim文の第一引数は~数字です。");
  ++engine.script.cursor;
  // The array is not declared yet, so the reference is read without a check against existing
  // bounds; the numbers in its brackets are the bounds themselves.
  const ArrayRef bounds = ReadArrayRef(engine, ArrayCheck::None);
  DeclareArray(engine, bounds);
}

void CmdIntLimit(Engine& engine) {
  // The variable is given as a bare number without '%', so its index is checked separately, after
  // all three numbers have been read.
  const int32_t index = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t minimum = ReadNumberParam(engine);
  ExpectComma(engine);
  const int32_t maximum = ReadNumberParam(engine);
  SetIntLimit(engine.vars, CheckVariableIndex(engine, index), minimum, maximum);
}

// The alias name of numalias and stralias. An empty name would make every
// missing parameter read as that alias, so it is refused.
NameToken ReadAliasName(Engine& engine) {
  NameToken name = ReadNameToken(engine);
  if (name.size == 0) ScriptFail(engine, "構文エラー", "エイリアス名が来るべきところにエイリアス名がありません。");
  return name;
}

void CmdNumAlias(Engine& engine) {
  auto& aliases = engine.vars.numberAliases;
  // The count is tested before the insertion, so the table can reach kMaxAliases entries but not
  // pass it.
  if (aliases.size() >= static_cast<size_t>(kMaxAliases)) ScriptFail(engine, "エラー", "数字エイリアスが多すぎます。");
  const NameToken name = ReadAliasName(engine);
  // emplace would silently keep the first value for a repeated name, so the repetition is reported
  // here.
  if (aliases.count(name.view()))
    ScriptFailWith(engine, "エラー", "数字エイリアス%sが二重定義されています。", name.view());
  ExpectComma(engine);
  const int32_t value = ReadNumberParam(engine);
  // Inserted only after the value has been read: a faulty value leaves no alias behind.
  aliases.emplace(std::string(name.view()), value);
}

void CmdStrAlias(Engine& engine) {
  auto& aliases = engine.vars.stringAliases;
  if (aliases.size() >= static_cast<size_t>(kMaxAliases))
    ScriptFail(engine, "エラー", "文字列エイリアスが多すぎます。");
  const NameToken name = ReadAliasName(engine);
  if (aliases.count(name.view()))
    ScriptFailWith(engine, "エラー", "文字列エイリアス%sが二重定義されています。", name.view());
  ExpectComma(engine);
  const StringParam value = ReadStringParam(engine);
  // The name and the value are copied into strings that the table owns.
  aliases.emplace(std::string(name.view()), std::string(value.view()));
}

void CmdMov(Engine& engine) {
  SkipBlanks(engine);
  // The marker alone selects the kind of store, and with it how the value after the comma is read.
  const char target = At(engine);
  if (target == '%') {
    ++engine.script.cursor;
    const int32_t index = ReadVariableIndex(engine);
    ExpectComma(engine);
    const int32_t value = ReadNumberParam(engine);
    engine.vars.numbers[index] = value;
    ApplyIntLimits(engine.vars);
  } else if (target == '?') {
    ++engine.script.cursor;
    const ArrayRef ref = ReadArrayRef(engine, ArrayCheck::Whole);
    ExpectComma(engine);
    const int32_t value = ReadNumberParam(engine);
    StoreArrayElement(engine, ref, value);  // arrays have no limits
  } else if (target == '$') {
    ++engine.script.cursor;
    const int32_t index = ReadVariableIndex(engine);
    ExpectComma(engine);
    const StringParam value = ReadStringParam(engine);
    engine.vars.strings[index].assign(value.view());
  } else {
    ScriptFail(engine, "構文エラー", "movの第一引数は数字／文字変数／配列です。");
  }
}

// mov3 ... mov10: K values into K consecutive variables. All values are read
// before the first store, so a faulty statement stores nothing.
template <int K>
void CmdMovRun(Engine& engine) {
  SkipBlanks(engine);
  if (At(engine) != '%') {
    char message[64];
    std::snprintf(message, sizeof message, "mov%dの第一引数は数字変数です。", K);
    ScriptFail(engine, "構文エラー", message);
  }
  ++engine.script.cursor;
  const int32_t first = ReadVariableIndex(engine);
  // The first index is already checked, so checking the last covers the run: mov3 on %5 checks 7,
  // and 6 lies between.
  CheckVariableIndex(engine, first + K - 1);
  // Holding the values apart also lets them name variables of the run itself: mov3 %1,%2,%3,%1
  // rotates the three, because the old %1 is read before it is overwritten.
  int32_t values[K];
  for (int32_t& value : values) {
    ExpectComma(engine);
    value = ReadNumberParam(engine);
  }
  for (int i = 0; i < K; ++i) engine.vars.numbers[first + i] = values[i];
  ApplyIntLimits(engine.vars);
}

// movl ?n[i1]...[ik-1], v0, ..., vb: one whole row of the last dimension.
void CmdMovl(Engine& engine) {
  SkipBlanks(engine);
  if (At(engine) != '?') ScriptFail(engine, "エラー", "movlの第一引数は?数字です。");
  ++engine.script.cursor;
  ArrayRef ref = ReadArrayRef(engine, ArrayCheck::OneShort);
  // The reference lacks its last index, so the count of indices given is also the zero-based place
  // of the missing dimension: with ?0[1] the count is 1 and bounds[1] is used.
  const int32_t bound = engine.vars.arrays[ref.slot].bounds[ref.count];
  std::vector<int32_t>& row = engine.vars.rowValues;
  // Clearing the shared vector keeps its capacity, so repeated rows need not allocate again.
  row.clear();
  // A bound is the highest index, not a size: a bound of 4 takes five values, 0 to 4. The 64-bit
  // counter can pass even the largest 32-bit bound, so the loop ends.
  for (int64_t j = 0; j <= bound; ++j) {
    ExpectComma(engine);
    row.push_back(ReadNumberParam(engine));
  }
  // Reading the values declares nothing, so the slot still names the array.
  ArrayRecord& array = engine.vars.arrays[ref.slot];
  // Adding 0 as the last index makes the reference name the row's first element. The copy below
  // fills onward from there, which relies on the last dimension lying contiguous in elements.
  ref.indices[ref.count++] = 0;
  const size_t start = ArrayFlatIndex(engine, array, ref);
  std::copy(row.begin(), row.end(), array.elements.begin() + static_cast<std::ptrdiff_t>(start));
}

}  // namespace

namespace {

// The number in each CmdMovRun must equal the count of n in its pattern, as the handler reads
// exactly that many values. The declaring commands are DefineOnly, while the stores are Common.
constexpr CommandEntry kVariableCommands[] = {
    {"dim", CommandClass::DefineOnly, "?", CmdDim},
    {"intlimit", CommandClass::DefineOnly, "n,n,n", CmdIntLimit},
    {"numalias", CommandClass::DefineOnly, "w,n", CmdNumAlias},
    {"stralias", CommandClass::DefineOnly, "w,s", CmdStrAlias},
    {"mov", CommandClass::Common, "(%,n|?,n|$,s)", CmdMov},
    {"mov3", CommandClass::Common, "%,n,n,n", CmdMovRun<3>},
    {"mov4", CommandClass::Common, "%,n,n,n,n", CmdMovRun<4>},
    {"mov5", CommandClass::Common, "%,n,n,n,n,n", CmdMovRun<5>},
    {"mov6", CommandClass::Common, "%,n,n,n,n,n,n", CmdMovRun<6>},
    {"mov7", CommandClass::Common, "%,n,n,n,n,n,n,n", CmdMovRun<7>},
    {"mov8", CommandClass::Common, "%,n,n,n,n,n,n,n,n", CmdMovRun<8>},
    {"mov9", CommandClass::Common, "%,n,n,n,n,n,n,n,n,n", CmdMovRun<9>},
    {"mov10", CommandClass::Common, "%,n,n,n,n,n,n,n,n,n,n", CmdMovRun<10>},
    {"movl", CommandClass::Common, "?,n{,n}", CmdMovl},
};

} // namespace

CommandTable VariableCommands() { return kVariableCommands; }
