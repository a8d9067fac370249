#pragma once
// Whether a script file's bytes read as Shift-JIS (CP932), as the engine
// reads them, or are plainly something else (a script saved as UTF-8).
#include <cstdint>
#include <string_view>

enum class ScriptEncoding {
  ShiftJis,    // every byte reads as CP932 and the text is not UTF-8 (or is plain ASCII)
  Utf8,        // valid UTF-8 with non-ASCII bytes: Japanese in UTF-8 often also passes as
               // CP932 byte pairs, while real CP932 text almost never passes as UTF-8
  NotShiftJis, // neither: bytes no Shift-JIS reading accepts
};

struct EncodingVerdict {
  ScriptEncoding encoding = ScriptEncoding::ShiftJis;
  int32_t badOffset = -1; // the first byte CP932 does not accept, when there is one
};

EncodingVerdict ClassifyScriptBytes(std::string_view bytes);
// True for valid UTF-8 that holds at least one non-ASCII character.
bool IsNonAsciiUtf8(std::string_view bytes);
// The offset of the first byte no CP932 reading accepts, or -1.
int32_t FirstNonShiftJisByte(std::string_view bytes);
