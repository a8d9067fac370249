#pragma once
// The script's data: numeric and string variables, value limits, arrays and aliases.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "core/string_hash.h"

struct Engine;

constexpr int kVariableCount = 4096;
constexpr int kLocalVariableCount = 200;
constexpr int kMaxArrays = 4096;
constexpr int kMaxArrayDimensions = 20;
constexpr int kMaxAliases = 4096;
// All arrays together hold at most this many elements (64 MiB).
constexpr int64_t kMaxArrayElements = 0x1000000;

struct ArrayRecord {
  int32_t number = 0;
  std::vector<int32_t> bounds;  // per dimension, indices 0..bound
  std::vector<int32_t> elements;
};

struct IntLimit {
  int32_t minimum = -1;
  int32_t maximum = -1;  // -1: no limit
};

struct Variables {
  std::array<int32_t, kVariableCount> numbers{};
  std::array<std::string, kVariableCount> strings;
  std::array<IntLimit, kVariableCount> limits{};
  int limitedCount = 0;  // variables whose maximum is not -1
  std::vector<ArrayRecord> arrays;
  int64_t arrayElementCount = 0;  // elements of all arrays together
  std::vector<int32_t> rowValues;  // movl reads a whole row here before storing it
  StringMap<int32_t> numberAliases;
  StringMap<std::string> stringAliases;
};

// Index check for %n and $n: indices outside 0-4095 are a script error.
int32_t CheckVariableIndex(Engine& engine, int32_t index);
void ClearLocalVariables(Variables& vars);
// Clamps every limited variable into its range. Every numeric store that the
// limits govern calls this after storing.
void ApplyIntLimits(Variables& vars);
// Sets the range of variable index (maximum -1: no limit).
void SetIntLimit(Variables& vars, int32_t index, int32_t minimum, int32_t maximum);
void ClearIntLimits(Variables& vars);
void ClearArrays(Variables& vars);

enum class ArrayCheck { None, Whole, OneShort };
struct ArrayRef {
  int32_t number = 0;
  int count = 0;
  std::array<int32_t, kMaxArrayDimensions> indices{};
  int slot = -1;  // index into Variables::arrays once checked, else -1
};
// Reads an array reference just after its '?'. In the checking modes the
// array must exist, the index count must fit (all, or one short) and no index
// may exceed its bound.
ArrayRef ReadArrayRef(Engine& engine, ArrayCheck check);
ArrayRecord* FindArray(Variables& vars, int32_t number);
// Declares an array with the bounds of ref (the dim command).
void DeclareArray(Engine& engine, const ArrayRef& ref);
// Flat position of the element; counts and negative indices are checked.
size_t ArrayFlatIndex(Engine& engine, const ArrayRecord& array, const ArrayRef& ref);
int32_t ArrayElement(Engine& engine, const ArrayRef& ref);
void StoreArrayElement(Engine& engine, const ArrayRef& ref, int32_t value);
