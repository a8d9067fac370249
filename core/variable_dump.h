#pragma once
// The dump file of a run: every variable that is set, then how the run ended.
#include <string>

#include "core/lifecycle.h"

struct Engine;

std::string VariableDump(const Engine& engine, EndReason reason);
bool WriteVariableDump(const Engine& engine, EndReason reason, const std::string& path);
