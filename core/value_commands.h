#pragma once
// Arithmetic, conversions, string operations, random numbers, date and time.
#include <array>
#include <cstdint>
#include <ctime>
#include <string_view>

struct Engine;

// Reads a numeric variable %n as a command's target and returns n; any other
// form is the syntax error with the given message (UTF-8).
int32_t ReadNumericTarget(Engine& engine, const char* messageUtf8);
// The same for a string variable $n.
int32_t ReadStringTarget(Engine& engine, const char* messageUtf8);
// The leading decimal number of a text: blanks, an optional sign, digits.
// Values beyond the 32-bit range are held at its ends.
int32_t LeadingNumber(std::string_view text);

// The random value the script sees: 0-32767 from the engine's seeded generator.
int32_t ScriptRandom(Engine& engine);
// What date and time store for a broken-down local time: two-digit year, month
// and day; hour, minute and second.
std::array<int32_t, 3> DateFields(const std::tm& local);
std::array<int32_t, 3> TimeFields(const std::tm& local);
