#pragma once
// Hashing that lets maps keyed by std::string be searched with a string_view,
// so lookups in the interpreter step do not allocate.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;
