#pragma once
// The fast path of evaluating a compiled number operand: constants cost nothing, a variable whose
// index is known is one load; every other form goes to EvalNumberSlow.
#include "core/compiled_statements.h"
#include "core/engine.h"

inline int32_t EvalNumber(Engine& engine, const Operand* operands, const Operand& op) {
  if (op.tag == OperandTag::Constant) return op.value;
  if (op.tag == OperandTag::Variable) return engine.vars.numbers[static_cast<size_t>(op.value)];
  return EvalNumberSlow(engine, operands, op);
}
