#include "core/variable_dump.h"

#include "core/engine.h"
#include "platform/atomic_file.h"
#include "platform/encoding.h"

std::string VariableDump(const Engine& engine, EndReason reason) {
  std::string out;
  for (int i = 0; i < kVariableCount; ++i)
    if (engine.vars.numbers[i] != 0) out += "%" + std::to_string(i) + "=" + std::to_string(engine.vars.numbers[i]) + "\n";
  for (int i = 0; i < kVariableCount; ++i)
    if (!engine.vars.strings[i].empty()) out += "$" + std::to_string(i) + "=\"" + Cp932ToLogText(engine.vars.strings[i]) + "\"\n";
  const char* end = reason == EndReason::Error ? "error" : reason == EndReason::Closed ? "closed"
                    : reason == EndReason::Idle ? "idle" : "end";
  out += std::string("end=") + end + "\n";
  return out;
}

bool WriteVariableDump(const Engine& engine, EndReason reason, const std::string& path) {
  return WriteFileAtomically(path, VariableDump(engine, reason)).ok();
}
