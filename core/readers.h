#pragma once
// The parameter readers. Each starts at the script cursor, steps over blanks
// first and leaves the cursor after what it read.
#include <cstdint>
#include <string_view>

#include "core/fixed_string.h"

struct Engine;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// A double quote or a backtick begins a quoted string; the same character ends it.
inline bool IsQuote(char c) { return c == '"' || c == '`'; }

void SkipBlanks(Engine& engine);
void SkipBlanksAndNewlines(Engine& engine);
// Reads a name token in lower case and steps over the blanks after it.
NameToken ReadNameToken(Engine& engine);
int32_t ReadNumberParam(Engine& engine);
StringParam ReadStringParam(Engine& engine);
// A label name without the '*'.
StringParam ReadLabelParam(Engine& engine);
// The six hexadecimal digits at position (just after a '#'); the caller steps over them.
int32_t ReadColour(Engine& engine, int32_t position);
void ExpectComma(Engine& engine);
// Up to 18 decimal digits of an arbitrary text at position; position moves past them.
int32_t ReadDigits(Engine& engine, std::string_view text, size_t& position);
// A colour parameter "#rrggbb". One that does not begin with '#' is the script
// error given (caption and message in UTF-8).
int32_t ReadColourLiteral(Engine& engine, const char* captionUtf8, const char* messageUtf8);
