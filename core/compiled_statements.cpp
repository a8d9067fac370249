// Compiling a command statement into operands through its shape, and evaluating the operands.
// Anything the compiler does not take exactly as the readers would (an unknown alias or label, an
// index out of range, a literal too long, a nesting too deep) leaves the statement on the byte
// path, so that its error comes from the readers themselves, at the same point, when reached.
#include "core/compiled_statements.h"

#include "core/command_shape.h"
#include "core/engine.h"
#include "core/operand_eval.h"
#include "core/readers.h"
#include "platform/ascii.h"

namespace {

constexpr int kMaxCompiledNesting = 90; // below the readers' own limit of 100

inline bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// Turns the items found by ReadThroughShape into operands. Slots are appended to the vector shared
// by the whole cache and named by their index from base, because growth may move them. A false
// from any method means the whole statement is given up, so half-filled slots do not matter.
struct Compiler {
  Engine& engine;
  const char* text;
  std::vector<Operand>& operands; // the statement's operands from base on
  size_t base;

  int32_t Blanks(int32_t at) const {
    while (IsBlankByte(text[at]))
      ++at;
    return at;
  }
  // A name token in lower case and the blanks after it; false for an empty or over-long one.
  bool Name(int32_t& at, NameToken& token) const {
    at = Blanks(at);
    for (;;) {
      const char c = Lower(text[at]);
      const bool letter = (c >= 'a' && c <= 'z') || c == '_';
      if (!letter && !(IsDigit(c) && token.size > 0)) break;
      if (token.size == 254) return false;
      token.push(c);
      ++at;
    }
    at = Blanks(at);
    return token.size > 0;
  }
  // A new operand slot after the ones in use; its index from base.
  int32_t Add() {
    operands.emplace_back();
    return static_cast<int32_t>(operands.size() - base - 1);
  }
  // The reference dies at the next Add, directly or through Number or Reference; take it again
  // after such a call.
  Operand& At(int32_t index) { return operands[base + static_cast<size_t>(index)]; }

  // For operands kept as script text: only the end is found here. The start stays before the
  // blanks, so evaluation can put the cursor there and let the ordinary reader do the work each
  // time.
  bool Bytes(int32_t index, int32_t start, OperandTag tag, OperandKind kind) {
    const int32_t end = ScanParameter(text, start, kind);
    if (end < 0) return false;
    Operand& op = At(index);
    op.tag = tag;
    op.start = start;
    op.end = end;
    return true;
  }

  // %n after its sign: a known index, or the index operand in a slot of its own.
  bool Reference(int32_t index, int32_t signAt, OperandTag known, OperandTag computed, int depth) {
    const int32_t child = Add();
    // The depth grows with each sign, so a chain such as %%%1 is bounded by the limit in Number.
    if (!Number(child, signAt + 1, depth + 1)) return false;
    const Operand inner = At(child);
    // Taken only now, since compiling the index may have added slots and moved the vector.
    Operand& op = At(index);
    op.start = signAt;
    op.end = Blanks(inner.end);
    if (inner.tag == OperandTag::Constant) {
      if (inner.value < 0 || inner.value >= kVariableCount) return false; // the byte path reports it
      op.tag = known;
      op.value = inner.value;
      // A constant index never adds slots of its own, so the child is still the last one and can
      // be dropped: %5 becomes a single Variable operand with value 5.
      operands.pop_back();
    } else {
      op.tag = computed;
      // For %%5 the child is Variable 5 and this operand is VariableAt holding the child's slot
      // index, which evaluation follows from the statement's first operand.
      op.value = child;
    }
    return true;
  }

  // Picks the form by the first byte after the blanks: an array reference stays as text, % goes
  // through Reference, a digit or sign starts a literal, and anything else must be a known alias.
  // Literals and aliases both end as Constant, which lets Reference fold them.
  bool Number(int32_t index, int32_t start, int depth) {
    if (depth > kMaxCompiledNesting) return false;
    int32_t at = Blanks(start);
    const char c = text[at];
    if (c == '?') return Bytes(index, start, OperandTag::NumberBytes, OperandKind::Number);
    if (c == '%') {
      if (!Reference(index, at, OperandTag::Variable, OperandTag::VariableAt, depth)) return false;
      // Reference set the start to the sign; an operand begins before its blanks.
      At(index).start = start;
      return true;
    }
    Operand& op = At(index);
    op.start = start;
    op.tag = OperandTag::Constant;
    if (c == '-' || c == '+' || IsDigit(c)) {
      const bool negative = c == '-';
      if (!IsDigit(c)) ++at;
      int64_t value = 0;
      int digits = 0;
      while (IsDigit(text[at])) {
        // Eighteen digits always fit in int64_t, so the sum cannot overflow. Leading zeros count
        // towards the limit.
        if (++digits > 18) return false;
        value = value * 10 + (text[at] - '0');
        ++at;
      }
      if (negative) value = -value;
      // Keeps the low 32 bits, so 4294967297 becomes 1 and 3000000000 becomes -1294967296. Going
      // through unsigned types makes the narrowing a plain modulo.
      op.value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
      op.end = Blanks(at);
      return true;
    }
    NameToken name;
    if (!Name(at, name)) return false;
    const auto found = engine.vars.numberAliases.find(name.view());
    if (found == engine.vars.numberAliases.end()) return false;
    Operand& alias = At(index); // Name may not add slots, but keep the reference fresh
    // The alias's value is copied now; the finished operand no longer refers to the name.
    alias.value = found->second;
    alias.end = at;
    return true;
  }

  // Appends the text to the pool shared by all statements and records offset and length, not a
  // pointer, since the pool may move as it grows. The length is one byte, so callers must pass at
  // most 255 characters.
  bool Constant(int32_t index, int32_t start, int32_t end, std::string_view value) {
    StatementCache& cache = engine.script.statements;
    Operand& op = At(index);
    op.tag = OperandTag::StringConstant;
    op.value = static_cast<int32_t>(cache.strings.size());
    op.length = static_cast<uint8_t>(value.size());
    op.start = start;
    op.end = end;
    cache.strings.append(value);
    return true;
  }

  // Works like Number: text starting with ( or [ is left to the string reader at run time, $ goes
  // through Reference, and a quoted literal or a known alias becomes a pooled constant.
  bool String(int32_t index, int32_t start, int depth) {
    if (depth > kMaxCompiledNesting) return false;
    int32_t at = Blanks(start);
    const char c = text[at];
    if (c == '(' || c == '[') return Bytes(index, start, OperandTag::StringBytes, OperandKind::String);
    if (c == '$') {
      if (!Reference(index, at, OperandTag::StringVariable, OperandTag::StringVariableAt, depth))
        return false;
      At(index).start = start;
      return true;
    }
    if (c == '"') {
      const int32_t open = ++at;
      while (text[at] != '"') {
        // A literal must close on its own line within 254 characters; with 254 the quote is met
        // just in time, with 255 the statement is declined.
        if (text[at] == '\n' || text[at] == 0 || at - open >= 254) return false;
        ++at;
      }
      return Constant(index, start, Blanks(at + 1), std::string_view(text + open, size_t(at - open)));
    }
    NameToken name;
    if (!Name(at, name)) return false;
    const auto found = engine.vars.stringAliases.find(name.view());
    // 255 is the longest size the operand's one-byte length can hold.
    if (found == engine.vars.stringAliases.end() || found->second.size() > 255) return false;
    return Constant(index, start, at, found->second);
  }

  // A quoted or $ label can only be known at run time and stays as text. A *name is resolved now
  // to its labelIndex value, so running it needs no search by name.
  bool Label(int32_t index, int32_t start) {
    int32_t at = Blanks(start);
    if (text[at] == '"' || text[at] == '$')
      return Bytes(index, start, OperandTag::LabelBytes, OperandKind::Label);
    if (text[at] != '*') return false;
    ++at;
    NameToken name;
    if (!Name(at, name)) return false;
    const auto found = engine.script.labelIndex.find(name.view());
    if (found == engine.script.labelIndex.end()) return false; // the jump reports it
    Operand& op = At(index);
    op.tag = OperandTag::Label;
    op.value = found->second;
    op.start = start;
    op.end = at;
    return true;
  }

  // A target %n or $n: the sign, then the index.
  bool Target(int32_t index, int32_t start, char sign) {
    const int32_t at = Blanks(start);
    if (text[at] != sign) return false;
    const bool numeric = sign == '%';
    if (!Reference(index, at, numeric ? OperandTag::Variable : OperandTag::StringVariable,
                   numeric ? OperandTag::VariableAt : OperandTag::StringVariableAt, 0))
      return false;
    Operand& op = At(index);
    op.start = start;
    // The target's reader stops after the index, whose own reader stepped over the blanks.
    return true;
  }

  // Compiles a comparison into two number operands and an operator code; conditions starting with
  // f or l stay as text for the condition reader.
  bool Condition(int32_t index, int32_t start) {
    const int32_t at = Blanks(start);
    if (text[at] == 'f' || text[at] == 'l')
      return Bytes(index, start, OperandTag::ConditionBytes, OperandKind::Condition);
    // Both slots are taken before either side is compiled, so right is always left + 1 and only
    // left needs recording. Compiling the left side first could put its index operands between
    // them.
    const int32_t left = Add();
    const int32_t right = Add();
    // The left slot's index is stored in the one-byte length field below, so it must not pass 255.
    if (left > 255 || !Number(left, start, 0)) return false;
    int32_t p = Blanks(At(left).end);
    const char op = text[p], next = text[p + 1];
    int kind; // 0 ==, 1 !=, 2 <, 3 <=, 4 >, 5 >=
    if (op == '=') {
      kind = 0;
      p += next == '=' ? 2 : 1;
    } else if (op == '!') {
      if (next != '=') return false;
      kind = 1;
      p += 2;
    } else if (op == '<') {
      // Both <> and != give code 1. For "%1<>5" next is '>', so kind is 1 and the cursor moves two
      // bytes, to the 5; for "%1<5" it moves one.
      kind = next == '=' ? 3 : next == '>' ? 1 : 2;
      p += kind == 2 ? 1 : 2;
    } else if (op == '>') {
      kind = next == '=' ? 5 : 4;
      p += kind == 5 ? 2 : 1;
    } else {
      return false;
    }
    if (!Number(right, p, 0)) return false;
    Operand& c = At(index);
    c.tag = OperandTag::Condition;
    c.value = kind;
    c.length = static_cast<uint8_t>(left);
    c.start = start;
    c.end = At(right).end;
    return true;
  }

  // Kinds without a case here, such as colours, bare words and position letters, decline the whole
  // statement, which then stays on the byte path.
  bool Convert(int32_t index, const ShapeOperand& item) {
    switch (item.kind) {
    case OperandKind::Number: return Number(index, item.start, 0);
    case OperandKind::String: return String(index, item.start, 0);
    case OperandKind::Label: return Label(index, item.start);
    case OperandKind::NumericVariable: return Target(index, item.start, '%');
    case OperandKind::StringVariable: return Target(index, item.start, '$');
    case OperandKind::Array: {
      Operand& op = At(index);
      op.tag = OperandTag::ArrayBytes;
      // Unlike the other operands, an array starts just after its ? sign, not before the blanks.
      op.start = Blanks(item.start) + 1;
      op.end = item.end;
      return true;
    }
    case OperandKind::Condition: return Condition(index, item.start);
    default: return false;
    }
  }
};

// Pages are made only when a position in them is first recorded. make_unique fills them with
// zeros, and compiled statements are numbered from 1, so an untouched position cannot look like a
// compiled one.
void SetSlot(StatementCache& cache, int32_t position, int32_t slot) {
  const size_t page = static_cast<size_t>(position) >> StatementCache::kPageBits;
  if (page >= cache.pages.size()) cache.pages.resize(page + 1);
  if (!cache.pages[page])
    cache.pages[page] = std::make_unique<int32_t[]>(size_t{1} << StatementCache::kPageBits);
  cache.pages[page][static_cast<size_t>(position) & ((1u << StatementCache::kPageBits) - 1)] = slot;
}

// Keywords and punctuation were already matched by ReadThroughShape and carry no value. The shape
// "n,n" reads as three items but keeps two operands, 0 and 1.
bool KeepsInRecord(OperandKind kind) {
  return kind != OperandKind::Keyword && kind != OperandKind::Punctuation;
}

// Returns the statement's number plus one, or kBytePath when it must be run by the readers.
// Nothing is added to the statement list until every operand has converted.
int32_t Compile(Engine& engine, int32_t position) {
  ScriptState& script = engine.script;
  StatementCache& cache = script.statements;
  const char* text = script.buffer.data();
  // Only a text whose labels were scanned is compiled (the command cache is made with them).
  if (position < 0 || static_cast<size_t>(position) >= script.commandCache.slots.size())
    return StatementCache::kBytePath;
  Compiler compiler{engine, text, cache.operands, cache.operands.size()};
  int32_t at = position;
  NameToken name;
  if (!compiler.Name(at, name)) return StatementCache::kBytePath;
  const CommandSpec* spec = FindCommandAt(engine.commands, script.commandCache, position, name.view());
  if (spec == nullptr || spec->handler == nullptr || spec->cls == CommandClass::DefineOnly)
    return StatementCache::kBytePath;

  CompiledStatement statement;
  statement.spec = spec;
  // Records which handler the spec had at compile time, since BindCommand can replace it later.
  statement.compiledFor = spec->handler;
  statement.afterName = at;
  statement.end = at;
  if (spec->compiled != nullptr) {
    std::vector<ShapeOperand> items;
    int32_t end = 0;
    if (!ReadThroughShape(text, at, spec->shape, items, end)) return StatementCache::kBytePath;
    size_t count = 0;
    for (const ShapeOperand& item : items)
      count += KeepsInRecord(item.kind);
    if (count > 255) return StatementCache::kBytePath;
    const size_t base = cache.operands.size();
    // The slots for the shape's own operands are reserved together, so they sit at 0 to count - 1
    // in reading order and the nested index operands follow them.
    cache.operands.resize(base + count);
    int32_t index = 0;
    for (const ShapeOperand& item : items) {
      if (!KeepsInRecord(item.kind)) continue;
      if (!compiler.Convert(index++, item)) {
        // Cutting back to base also removes nested operands added by the items converted so far.
        cache.operands.resize(base);
        return StatementCache::kBytePath;
      }
    }
    statement.run = spec->compiled;
    statement.end = end;
    statement.firstOperand = static_cast<uint32_t>(base);
    statement.operandCount = static_cast<uint8_t>(count);
    int32_t lineEnd = end;
    while (text[lineEnd] != '\n' && text[lineEnd] != 0)
      ++lineEnd;
    // The start of the next line, or the terminating NUL when the text ends here.
    statement.lineEnd = text[lineEnd] == '\n' ? lineEnd + 1 : lineEnd;
  }
  cache.statements.push_back(statement);
  return static_cast<int32_t>(cache.statements.size());
}

} // namespace

// The four parts refer to each other by number (pages to statements, statements to operands,
// operands to strings), so they are emptied together.
void ClearStatementCache(StatementCache& cache) {
  cache.pages.clear();
  cache.statements.clear();
  cache.operands.clear();
  cache.strings.clear();
}

int32_t CompileStatement(Engine& engine, int32_t position) {
  const int32_t slot = Compile(engine, position);
  // A refusal is recorded too, so the position keeps its kBytePath answer.
  SetSlot(engine.script.statements, position, slot);
  return slot;
}

// Counts reserved capacity rather than used size, and only the pages really allocated.
size_t StatementCacheBytes(const StatementCache& cache) {
  size_t pages = 0;
  for (const auto& page : cache.pages)
    pages += page ? sizeof(int32_t) << StatementCache::kPageBits : 0;
  return pages + cache.pages.capacity() * sizeof(cache.pages[0]) +
         cache.statements.capacity() * sizeof(CompiledStatement) +
         cache.operands.capacity() * sizeof(Operand) + cache.strings.capacity();
}

// Evaluates computed indexes and operands left as text; other tags give their stored value.
// Reading from text moves the script cursor.
int32_t EvalNumberSlow(Engine& engine, const Operand* operands, const Operand& op) {
  switch (op.tag) {
  case OperandTag::VariableAt: {
    const int32_t index = EvalNumber(engine, operands, operands[op.value]);
    if (index < 0 || index >= kVariableCount) {
      // The cursor goes where the index reader would have left it, so the error is reported at the
      // same point as on the byte path. The lookup below relies on CheckVariableIndex not
      // returning for a bad index.
      engine.script.cursor = operands[op.value].end;
      CheckVariableIndex(engine, index);
    }
    return engine.vars.numbers[static_cast<size_t>(index)];
  }
  case OperandTag::NumberBytes: engine.script.cursor = op.start; return ReadNumberParam(engine);
  default: return op.value;
  }
}

// The view points into the string pool, into the variable itself or into scratch, depending on the
// tag. It holds only while that storage is unchanged, so scratch must outlive it.
std::string_view EvalString(Engine& engine, const Operand* operands, const Operand& op,
                            StringParam& scratch) {
  switch (op.tag) {
  case OperandTag::StringConstant:
    return std::string_view(engine.script.statements.strings)
        .substr(static_cast<size_t>(op.value), op.length);
  case OperandTag::StringVariable:
  case OperandTag::StringVariableAt:
    return std::string_view(engine.vars.strings[static_cast<size_t>(EvalVariableIndex(engine, operands, op))])
        .substr(0, 255);
  default:
    engine.script.cursor = op.start;
    scratch = ReadStringParam(engine);
    return scratch.view();
  }
}

// Gives the variable's number rather than its contents, for both % and $ operands.
int32_t EvalVariableIndex(Engine& engine, const Operand* operands, const Operand& op) {
  // A literal index was range-checked when compiled, in Reference, so only computed ones are
  // checked below.
  if (op.tag == OperandTag::Variable || op.tag == OperandTag::StringVariable) return op.value;
  const Operand& inner = operands[op.value];
  const int32_t index = EvalNumber(engine, operands, inner);
  if (index < 0 || index >= kVariableCount) {
    engine.script.cursor = inner.end;
    CheckVariableIndex(engine, index);
  }
  return index;
}
