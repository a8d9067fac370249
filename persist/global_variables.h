#pragma once
// "gloval.sav": for each variable 200-4095 its number (32-bit little-endian),
// then its string and a NUL.
#include <string>
#include <string_view>

struct Engine;
struct Variables;

std::string GlobalVariablesImage(const Variables& vars);
// Sets variables 200-4095 from the image; what it lacks reads as 0 and "".
void ApplyGlobalVariablesImage(Variables& vars, std::string_view image);
// With `globalon`: writes "gloval.sav".
void WriteGlobalVariables(Engine& engine);
