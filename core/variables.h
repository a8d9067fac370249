#pragma once
// The script's data: numeric and string variables, value limits, arrays and aliases.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/string_hash.h"
#include <vector>

struct Engine;

constexpr int kVariableCount = 4096;
constexpr int kLocalVariableCount = 200;
constexpr int kMaxArrays = 4096;
constexpr int kMaxArrayDimensions = 20;
constexpr int kMaxAliases = 4096;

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
  StringMap<int32_t> numberAliases;
  StringMap<std::string> stringAliases;
};

// Index check for %n and $n: indices outside 0-4095 are a script error.
int32_t CheckVariableIndex(Engine& engine, int32_t index);
void ClearLocalVariables(Variables& vars);
void ClearAllVariables(Variables& vars);
void ApplyIntLimits(Variables& vars);

enum class ArrayCheck { None, Whole, OneShort };
struct ArrayRef {
  int32_t number = 0;
  int count = 0;
  std::array<int32_t, kMaxArrayDimensions + 1> indices{};
};
// Reads an array reference just after its '?'.
ArrayRef ReadArrayRef(Engine& engine, ArrayCheck check);
int32_t ArrayElement(Engine& engine, const ArrayRef& ref);
void StoreArrayElement(Engine& engine, const ArrayRef& ref, int32_t value);
