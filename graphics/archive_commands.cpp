// The define-block commands of the archives: orv, orvdir, arc.
#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "graphics/archives.h"
#include "platform/encoding.h"

namespace {

void CmdOrv(Engine& engine) { engine.archives.mode = true; }

void CmdOrvDir(Engine& engine) {
  StringParam folder = ReadStringParam(engine);
  std::string value(folder.view());
  // A trailing '\' is dropped, unless it is the second byte of a two-byte character.
  if (!value.empty() && value.back() == '\\') {
    bool trailByte = false;
    // Walks from the start because a lone 0x5C can't be told apart from a second byte. The bytes
    // 83 5C 5C pair up as one character plus a real separator, which goes; 83 5C alone stays
    // whole.
    for (size_t i = 0; i + 1 < value.size(); ++i) {
      if (IsSjisLead(static_cast<unsigned char>(value[i]))) {
        if (i + 1 == value.size() - 1) trailByte = true;
        ++i;
      }
    }
    if (!trailByte) value.pop_back();
  }
  engine.archives.folder = std::move(value);
}

// Appends in call order and keeps duplicates, so a repeated entry also counts towards
// kMaxArchivePlugins.
void CmdArc(Engine& engine) {
  StringParam entry = ReadStringParam(engine);
  if (engine.archives.plugins.size() >= kMaxArchivePlugins)
    ScriptFail(engine, "エラー", "SPI設定が多すぎます。");
  std::string value(entry.view());
  // Folds ASCII capitals only, whatever the locale.
  for (char& c : value)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  engine.archives.plugins.push_back(std::move(value));
}

}  // namespace

namespace {

// The third field agrees with what the handler reads: "s" for one ReadStringParam call, empty for
// none.
constexpr CommandEntry kArchiveCommands[] = {
    {"orv", CommandClass::DefineOnly, "", CmdOrv},
    {"orvdir", CommandClass::DefineOnly, "s", CmdOrvDir},
    {"arc", CommandClass::DefineOnly, "s", CmdArc},
};

} // namespace

CommandTable ArchiveCommands() { return kArchiveCommands; }
