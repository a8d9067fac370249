#pragma once
// Statements compiled once: the first time the interpreter steps on a command in run mode it
// reads the statement through its command's shape into a record kept by the statement's byte
// offset; later passes run the record. Operands are constants, variable references (with their
// index expression), aliases already resolved, strings, labels already resolved to their table
// entry, or, for the rare forms, the byte offset where the ordinary reader reads them again. Byte
// offsets stay the truth: every operand knows where its text ends, so an error reports the same
// line and excerpt as the byte path, and a record ends where the byte path leaves the cursor.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.h"
#include "core/fixed_string.h"

struct Engine;

enum class OperandTag : uint8_t {
  Constant,       // value
  Variable,       // %value, the index known
  VariableAt,     // %(operand value): the index is another operand
  StringConstant, // the text at value, length bytes, in the cache's string pool
  StringVariable, // $value
  StringVariableAt,
  Label,          // the label table's entry value
  NumberBytes,    // read again from start by the number reader
  StringBytes,    // ... by the string reader
  LabelBytes,     // ... by the label reader
  ArrayBytes,     // an array reference read again from start (just after its '?')
  Condition,      // an if condition: value is its comparison, left and right the two following operands
  ConditionBytes, // fchk and lchk, read again from start
  Word,           // a keyword or punctuation the shape holds; value unused
};

struct Operand {
  OperandTag tag = OperandTag::Constant;
  uint8_t length = 0; // StringConstant: bytes
  int32_t value = 0;
  int32_t start = 0; // where the operand's reader begins
  int32_t end = 0;   // where its reader leaves the cursor
};

struct CompiledStatement {
  const CommandSpec* spec = nullptr;
  CompiledHandler run = nullptr;        // nullptr: the command's own handler runs from afterName
  CommandHandler compiledFor = nullptr; // the command's handler when compiled (a test may swap it)
  int32_t afterName = 0;                // the cursor after the command's name and its blanks
  int32_t end = 0;                      // the cursor after the statement's parameters
  int32_t lineEnd = 0;                  // after the newline that ends the line (if and notif skip there)
  uint32_t firstOperand = 0;
  uint8_t operandCount = 0;
};

// The records of one script text. Positions are looked up through pages of the text, made when a
// statement on them is first compiled, so memory follows what has run.
struct StatementCache {
  static constexpr int kPageBits = 10;
  static constexpr int32_t kNotCompiled = 0;
  static constexpr int32_t kBytePath = -1;       // the statement keeps the byte path
  std::vector<std::unique_ptr<int32_t[]>> pages; // per position: index + 1, or one of the above
  std::vector<CompiledStatement> statements;
  std::vector<Operand> operands;
  std::string strings;
};

void ClearStatementCache(StatementCache& cache);

// The record of the statement at position: kNotCompiled, kBytePath or index + 1.
inline int32_t StatementSlot(const StatementCache& cache, int32_t position) {
  const size_t page = static_cast<size_t>(position) >> StatementCache::kPageBits;
  if (page >= cache.pages.size() || !cache.pages[page]) return StatementCache::kNotCompiled;
  return cache.pages[page][static_cast<size_t>(position) & ((1u << StatementCache::kPageBits) - 1)];
}

// Compiles the command statement at position (run mode); its slot afterwards.
int32_t CompileStatement(Engine& engine, int32_t position);

// Runs a compiled statement from its first byte.
void RunCompiledStatement(Engine& engine, const CompiledStatement& statement);

// Bytes of memory the records of a cache hold.
size_t StatementCacheBytes(const StatementCache& cache);

// --- evaluating operands ---------------------------------------------------------------------

// The value of a number operand (core/operand_eval.h has the fast path); a variable index out of
// range is the readers' error, reported with the cursor where the byte path would stand.
int32_t EvalNumberSlow(Engine& engine, const Operand* operands, const Operand& op);
// The text of a string operand, at most 255 bytes as the readers deliver it; a form read again by
// the string reader is held in scratch. The view lasts until the variable changes.
std::string_view EvalString(Engine& engine, const Operand* operands, const Operand& op, StringParam& scratch);
// The index of a %n or $n target operand, checked.
int32_t EvalVariableIndex(Engine& engine, const Operand* operands, const Operand& op);
