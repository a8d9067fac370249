/*
 * Turns the nonzero numbers, the nonempty strings and the end reason into text lines, which the
 * second function passes to an atomic file write.
 */
#include "core/variable_dump.h"

#include "core/engine.h"
#include "platform/atomic_file.h"
#include "platform/encoding.h"

std::string VariableDump(const Engine& engine, EndReason reason) {
  std::string out;
  // Zeros are left out, so a missing number line means 0; numbers[5] = -3 gives %5=-3.
  for (int i = 0; i < kVariableCount; ++i)
    if (engine.vars.numbers[i] != 0)
      out.append("%")
          .append(std::to_string(i))
          .append("=")
          .append(std::to_string(engine.vars.numbers[i]))
          .append("\n");
  for (int i = 0; i < kVariableCount; ++i)
    if (!engine.vars.strings[i].empty())
      out.append("$")
          .append(std::to_string(i))
          .append("=\"")
          .append(Cp932ToLogText(engine.vars.strings[i]))
          .append("\"\n");
  // A reason not named here falls through to "end".
  const char* end = reason == EndReason::Error    ? "error"
                    : reason == EndReason::Closed ? "closed"
                    : reason == EndReason::Idle   ? "idle"
                    : reason == EndReason::Signal ? "signal"
                                                  : "end";
  out.append("end=").append(end).append("\n");
  return out;
}

// The caller learns only whether the write succeeded, not why it failed.
bool WriteVariableDump(const Engine& engine, EndReason reason, const std::string& path) {
  return WriteFileAtomically(path, VariableDump(engine, reason)).ok();
}
