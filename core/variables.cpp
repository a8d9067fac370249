// The variable stores, the value limits and array access.
#include "core/variables.h"

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "platform/encoding.h"

#include <cstdio>

// Hands the index back unchanged, so the check can wrap a read and its result can index the arrays
// directly.
int32_t CheckVariableIndex(Engine& engine, int32_t index) {
  if (index < 0 || index >= kVariableCount) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", index);
    ScriptFailWith(engine, "エラー", "変数の番号%sは範囲（0～4095）の外です。", text);
  }
  return index;
}

// Resets only variables 0 to 199. Limits stay in force but are not applied here, so a variable
// with a minimum of 5 holds 0 until the next ApplyIntLimits.
void ClearLocalVariables(Variables& vars) {
  for (int i = 0; i < kLocalVariableCount; ++i) {
    vars.numbers[i] = 0;
    vars.strings[i].clear();
  }
}

void ApplyIntLimits(Variables& vars) {
  // Spares the scan of all 4096 entries after a store when no limit is set.
  if (vars.limitedCount == 0) return;
  for (int i = 0; i < kVariableCount; ++i) {
    const IntLimit& limit = vars.limits[i];
    // Since -1 marks "no limit", a range such as -10 to -1 does not clamp.
    if (limit.maximum == -1) continue;
    if (vars.numbers[i] > limit.maximum) vars.numbers[i] = limit.maximum;
    // The minimum is applied last and wins when the two are reversed: with minimum 10 and maximum
    // 5, a value of 7 becomes 5, then 10.
    if (vars.numbers[i] < limit.minimum) vars.numbers[i] = limit.minimum;
  }
}

void SetIntLimit(Variables& vars, int32_t index, int32_t minimum, int32_t maximum) {
  vars.limits[index] = IntLimit{minimum, maximum};
  // Counting afresh keeps the total right when a variable is limited twice or its limit is lifted.
  int count = 0;
  for (const IntLimit& limit : vars.limits) count += limit.maximum != -1;
  vars.limitedCount = count;
}

void ClearIntLimits(Variables& vars) {
  vars.limits.fill(IntLimit{});
  vars.limitedCount = 0;
}

void ClearArrays(Variables& vars) {
  vars.arrays.clear();
  vars.arrayElementCount = 0;
}

// The pointer holds only until the array list changes, as adding a record may move the others.
ArrayRecord* FindArray(Variables& vars, int32_t number) {
  for (ArrayRecord& a : vars.arrays)
    if (a.number == number) return &a;
  return nullptr;
}

namespace {

[[noreturn]] void BadSubscript(Engine& engine) { ScriptFail(engine, "エラー", "配列の添字指定が間違っています。"); }

// The slot is a shortcut past the search. Comparing the number catches a slot that no longer names
// the same array, and a slot of -1 goes straight to the search.
ArrayRecord& DeclaredArray(Engine& engine, const ArrayRef& ref) {
  Variables& vars = engine.vars;
  const bool slotValid = ref.slot >= 0 && ref.slot < static_cast<int>(vars.arrays.size());
  if (slotValid && vars.arrays[ref.slot].number == ref.number) return vars.arrays[ref.slot];
  ArrayRecord* array = FindArray(vars, ref.number);
  if (!array) ScriptFail(engine, "エラー", "未宣言の配列変数を使いました。");
  return *array;
}

[[noreturn]] void FailFormatted(Engine& engine, const char* captionUtf8, const char* formatUtf8, int a, int b,
                                int c) {
  const std::string format = Utf8ToCp932(formatUtf8);
  char message[256];
  std::snprintf(message, sizeof message, format.c_str(), a, b, c);
  ReportScriptError(engine, Utf8ToCp932(captionUtf8), message);
}

}  // namespace

// The last subscript varies fastest. With bounds 2 and 3, a row has 4 elements, so [1][2] gives 1
// * 4 + 2 = 6.
size_t ArrayFlatIndex(Engine& engine, const ArrayRecord& array, const ArrayRef& ref) {
  if (ref.count != static_cast<int>(array.bounds.size())) BadSubscript(engine);
  size_t flat = 0;
  for (int j = 0; j < ref.count; ++j) {
    const int32_t i = ref.indices[j];
    if (i < 0 || i > array.bounds[j]) BadSubscript(engine);
    flat = flat * (static_cast<size_t>(array.bounds[j]) + 1) + static_cast<size_t>(i);
  }
  return flat;
}

ArrayRef ReadArrayRef(Engine& engine, ArrayCheck check) {
  ArrayRef ref;
  ref.number = ReadNumberParam(engine);
  SkipBlanks(engine);
  const char* text = engine.script.buffer.data();
  // A reference to the script cursor, so the loop sees how far each nested read has advanced.
  int32_t& at = engine.script.cursor;
  while (text[at] == '[') {
    ++at;
    const int32_t index = ReadNumberParam(engine);
    SkipBlanks(engine);
    if (text[at] != ']') ScriptFail(engine, "エラー", "配列変数指定が間違っています。");
    ++at;
    // Tested before storing, because indices has room for only 20 entries.
    if (ref.count == kMaxArrayDimensions) {
      if (check == ArrayCheck::None) ScriptFail(engine, "エラー", "配列の次元は20までです。");
      BadSubscript(engine);
    }
    ref.indices[ref.count++] = index;
  }
  // For dim the subscripts are bounds of an array that need not exist yet; DeclareArray checks
  // them.
  if (check == ArrayCheck::None) return ref;

  ArrayRecord* array = FindArray(engine.vars, ref.number);
  const int shortBy = check == ArrayCheck::OneShort ? 1 : 0;
  // An array of three dimensions wants 3 subscripts, or 2 with OneShort, where movl supplies the
  // last one itself.
  const int wanted = array ? static_cast<int>(array->bounds.size()) - shortBy : -1;
  if (!array || ref.count != wanted) BadSubscript(engine);
  for (int j = 0; j < ref.count; ++j) {
    if (ref.indices[j] < 0) BadSubscript(engine);
    if (ref.indices[j] > array->bounds[j])
      FailFormatted(engine, "エラー", "配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）", j + 1,
                    array->bounds[j], ref.indices[j]);
  }
  // A position stays usable when the list grows, where a pointer might not.
  ref.slot = static_cast<int>(array - engine.vars.arrays.data());
  return ref;
}

void DeclareArray(Engine& engine, const ArrayRef& ref) {
  Variables& vars = engine.vars;
  if (FindArray(vars, ref.number)) ScriptFail(engine, "エラー", "配列変数の二重宣言です。");
  if (vars.arrays.size() >= static_cast<size_t>(kMaxArrays)) ScriptFail(engine, "エラー", "配列変数が多すぎます。");
  // Starts at 1, so a reference without subscripts declares a single element.
  int64_t count = 1;
  for (int j = 0; j < ref.count; ++j) {
    const int32_t bound = ref.indices[j];
    if (bound < 0)
      FailFormatted(engine, "エラー", "配列の大きさの指定が間違っています（第%d次元 指定値%d）", j + 1, bound, 0);
    // Bounds are inclusive: 2 and 3 make 3 * 4 = 12 elements. Testing the total at each step keeps
    // the next product well within 64 bits.
    count *= static_cast<int64_t>(bound) + 1;
    if (count + vars.arrayElementCount > kMaxArrayElements)
      ScriptFail(engine, "エラー", "配列が大きすぎます。全部の配列で16777216要素までです。");
  }
  ArrayRecord record;
  record.number = ref.number;
  record.bounds.assign(ref.indices.begin(), ref.indices.begin() + ref.count);
  record.elements.assign(static_cast<size_t>(count), 0);
  vars.arrays.push_back(std::move(record));
  vars.arrayElementCount += count;
}

int32_t ArrayElement(Engine& engine, const ArrayRef& ref) {
  const ArrayRecord& array = DeclaredArray(engine, ref);
  return array.elements[ArrayFlatIndex(engine, array, ref)];
}

void StoreArrayElement(Engine& engine, const ArrayRef& ref, int32_t value) {
  // Looked up at the time of the store, since mov reads the value between reading the reference
  // and storing.
  ArrayRecord& array = DeclaredArray(engine, ref);
  array.elements[ArrayFlatIndex(engine, array, ref)] = value;
}
