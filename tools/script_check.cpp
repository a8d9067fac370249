// The checker: loads the script with the engine's loader, scans its labels, splits it into
// statements as the interpreter does and reads each command through its shape from the command
// table, then checks what the shapes name (labels, pictures, sounds, videos, effects), where each
// command may stand, and how text fills the window. Nothing is evaluated or run.
#include "tools/script_check.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/command_shape.h"
#include "core/engine.h"
#include "core/script_encoding.h"
#include "core/script_error.h"
#include "core/script_error_english.h"
#include "graphics/archives.h"
#include "graphics/image_tag.h"
#include "platform/ascii.h"
#include "platform/encoding.h"
#include "platform/file_resolver.h"
#include "platform/headless/headless_platform.h"
#include "platform/regular_file.h"
#include "tools/command_reference.h"

namespace {

constexpr int kMaxTokenBytes = 254;

bool IsNameStart(char c) {
  const char l = Lower(c);
  return (l >= 'a' && l <= 'z') || l == '_';
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

enum class StatementKind : uint8_t { Command, BadParameters, Unknown, Text };

// One statement of the text: where it starts, where its parameters start and where it ends.
struct Statement {
  int32_t position;
  int32_t parameters;
  int32_t end;
  const CommandSpec* spec; // Command and BadParameters
  StatementKind kind;
  bool conditional; // after an if or notif on the same line
  bool inDefine = false;
};

// The text window as the last setwindow before a text line left it (the engine's defaults before
// any), and where the next character of the page lands.
struct WindowModel {
  TextWindow grid;        // the grid and the frame's corners
  bool frameKnown = true; // a picture frame's corners come from the picture: not checked
  bool pageKnown = true;  // false after a label or a jump until the next fresh page
  int32_t setAt = -1;     // the setwindow's position; -1: the engine's default window
};

struct Checker {
  explicit Checker(Engine& e) : engine(e) {}
  Engine& engine;
  const char* text = nullptr;
  std::vector<CheckProblem> problems;
  std::vector<Statement> statements;
  std::vector<ShapeOperand> operands;
  std::unordered_set<int32_t> definedEffects;
  std::unordered_set<std::string> userCommands; // defsub NAME
  std::unordered_map<std::string, bool> filesFound;
  bool jpegMode = false;
  bool clickString = false;     // clickstr breaks pages by itself: the layout is not followed
  bool linePage = false;        // every text line ends with a page wait
  bool archivesUnknown = false; // an archive plug-in the checker cannot read may hold any file

  void Report(int32_t position, std::string what, std::string_view caption = {},
              std::string_view message = {}) {
    CheckProblem p;
    p.position = position;
    p.file = ScriptFileName(engine, position, p.line);
    p.text = std::move(what);
    p.caption = caption;
    p.message = message;
    problems.push_back(std::move(p));
  }

  std::string_view Name(const Statement& s) const {
    int32_t end = s.position;
    while (IsNameStart(text[end]) || (end > s.position && IsDigit(text[end])))
      ++end;
    return {text + s.position, size_t(end - s.position)};
  }
  static std::string LowerName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
      c = Lower(c);
    return out;
  }

  // The literal text of a string operand ("..." only), or false for a variable or an alias.
  bool LiteralString(const ShapeOperand& op, std::string& out) const {
    int32_t at = op.start;
    while (IsBlank(text[at]) || text[at] == '\n')
      ++at;
    if (text[at] != '"') return false;
    const int32_t from = at + 1;
    int32_t to = from;
    while (text[to] != '"' && text[to] != '\n' && text[to] != 0)
      ++to;
    out.assign(text + from, size_t(to - from));
    return true;
  }
  // The label a label operand names literally (*name or "*name"), lower case.
  bool LiteralLabel(const ShapeOperand& op, std::string& out) const {
    int32_t at = op.start;
    while (IsBlank(text[at]) || text[at] == '\n')
      ++at;
    if (text[at] == '*') {
      ++at;
      while (IsBlank(text[at]))
        ++at;
      out.clear();
      while (IsNameStart(text[at]) || (!out.empty() && IsDigit(text[at])))
        out += Lower(text[at++]);
      return true;
    }
    std::string quoted;
    if (!LiteralString(op, quoted) || quoted.empty() || quoted[0] != '*') return false;
    out = LowerName(quoted.substr(1));
    return true;
  }
  bool LiteralNumber(const ShapeOperand& op, int32_t& value) const {
    int32_t at = op.start;
    while (IsBlank(text[at]) || text[at] == '\n')
      ++at;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') ++at;
    if (!IsDigit(text[at])) return false;
    int64_t v = 0;
    while (IsDigit(text[at]) && v < (int64_t(1) << 40))
      v = v * 10 + (text[at++] - '0');
    value = int32_t(negative ? -v : v);
    return true;
  }

  bool Operands(const Statement& s) {
    int32_t end = 0;
    return ReadThroughShape(text, s.parameters, s.spec->shape, operands, end);
  }

  // --- splitting the text into statements --------------------------------------------------

  void SplitStatements() {
    int32_t at = 0;
    int32_t lineOfIf = -1; // the line start of the last if or notif
    int32_t lineStart = 0;
    while (text[at] != 0) {
      const char c = text[at];
      if (c == '\n') {
        lineStart = ++at;
        continue;
      }
      if (IsBlank(c) || c == ':' || c == '~') {
        ++at;
        continue;
      }
      if (c == ';') {
        while (text[at] != 0 && text[at] != '\n')
          ++at;
        continue;
      }
      if (c == '*') {
        ++at;
        while (IsBlank(text[at]))
          ++at;
        while (IsNameStart(text[at]) || IsDigit(text[at]))
          ++at;
        continue;
      }
      Statement s{at, at, at, nullptr, StatementKind::Text, lineOfIf == lineStart, false};
      if (!IsNameStart(c)) {
        while (text[at] != 0 && text[at] != '\n')
          ++at;
        s.end = at;
        statements.push_back(s);
        continue;
      }
      int size = 0;
      std::string name;
      while (IsNameStart(text[at]) || (size > 0 && IsDigit(text[at]))) {
        if (++size <= kMaxTokenBytes) name += Lower(text[at]);
        ++at;
      }
      if (size > kMaxTokenBytes) {
        Report(s.position, "the word is too long (254 characters at most)", "命令エラー",
               "長すぎるトークンです:" + name);
        while (text[at] != 0 && text[at] != '\n')
          ++at;
        continue;
      }
      while (IsBlank(text[at]))
        ++at;
      s.parameters = at;
      s.spec = FindCommand(engine.commands, name);
      if (!s.spec || !s.spec->handler) {
        s.spec = nullptr;
        s.kind = StatementKind::Unknown;
        while (text[at] != 0 && text[at] != '\n' && text[at] != ':')
          ++at;
        s.end = at;
      } else {
        int32_t end = at;
        if (ReadThroughShape(text, at, s.spec->shape, operands, end)) {
          s.kind = StatementKind::Command;
          s.end = at = end;
          NoteSetting(s, name);
        } else {
          s.kind = StatementKind::BadParameters;
          while (text[at] != 0 && text[at] != '\n')
            ++at;
          s.end = at;
        }
        if (name == "if" || name == "notif") lineOfIf = lineStart;
      }
      statements.push_back(s);
    }
  }

  // The settings of the define block that change what the checks find (read from the operands
  // SplitStatements has just read).
  void NoteSetting(const Statement&, std::string_view name) {
    std::string literal;
    int32_t number = 0;
    if (name == "effect" && !operands.empty() && LiteralNumber(operands[0], number)) {
      definedEffects.insert(number);
    } else if (name == "clickstr") {
      clickString = true;
    } else if (name == "linepage") {
      linePage = true;
    } else if (name == "jpegmode") {
      jpegMode = true;
    } else if (name == "orv") {
      engine.archives.mode = true;
    } else if (name == "orvdir" && !operands.empty() && LiteralString(operands[0], literal)) {
      engine.archives.folder = literal;
    } else if (name == "arc" && !operands.empty() && LiteralString(operands[0], literal)) {
      archivesUnknown = true;
    } else if (name == "defsub" && !operands.empty()) {
      const ShapeOperand& op = operands[0];
      int32_t from = op.start;
      while (IsBlank(text[from]))
        ++from;
      int32_t to = from;
      while (IsNameStart(text[to]) || (to > from && IsDigit(text[to])))
        ++to;
      userCommands.insert(LowerName({text + from, size_t(to - from)}));
    }
  }

  // --- the define block ----------------------------------------------------------------------

  // The first statement at or after a position.
  size_t StatementAt(int32_t position) const {
    return size_t(std::lower_bound(statements.begin(), statements.end(), position,
                                   [](const Statement& s, int32_t p) { return s.position < p; }) -
                  statements.begin());
  }
  int32_t LabelPosition(const std::string& name) const {
    const auto found = engine.script.labelIndex.find(std::string_view(name));
    return found == engine.script.labelIndex.end() ? -1
                                                   : engine.script.labels[size_t(found->second)].position;
  }
  // The '*' of the label whose position (the text after it) is given.
  int32_t LabelLine(int32_t position) const {
    while (position > 0 && text[position] != '*')
      --position;
    return position;
  }

  // Marks the statements the define run reaches: from *define on, following jumps and calls
  // that are not conditional, up to game. False when the run meets no game.
  bool MarkDefineBlock(int32_t definePosition) {
    std::vector<size_t> returns;
    std::vector<bool> seen(statements.size() + 1, false);
    size_t i = StatementAt(definePosition);
    while (i < statements.size() && !seen[i]) {
      seen[i] = true;
      Statement& s = statements[i];
      s.inDefine = true;
      if (s.kind != StatementKind::Command) {
        ++i;
        continue;
      }
      const std::string_view name = s.spec->name;
      if (name == "game") return true;
      if (name == "end") return false;
      std::string label;
      if ((name == "goto" || name == "gosub") && !s.conditional && Operands(s) && !operands.empty() &&
          LiteralLabel(operands[0], label)) {
        const int32_t target = LabelPosition(label);
        if (target >= 0) {
          if (name == "gosub") returns.push_back(i + 1);
          i = StatementAt(target);
          continue;
        }
      }
      if (name == "return" && !returns.empty() && !s.conditional) {
        i = returns.back();
        returns.pop_back();
        continue;
      }
      ++i;
    }
    return false;
  }

  // --- resources ------------------------------------------------------------------------------

  // Each name is looked up once: a game names its pictures and sounds again and again.
  bool FileExists(const std::string& name) {
    const auto known = filesFound.find(name);
    if (known != filesFound.end()) return known->second;
    const bool found = LookUpFile(name);
    filesFound.emplace(name, found);
    return found;
  }
  bool LookUpFile(const std::string& name) {
    const std::string path = ResolveGameFile(engine.life.gameFolder, name);
    if (!path.empty() && IsRegularFile(path)) return true;
    if (engine.archives.mode) {
      ArchiveEntry entry;
      if (FindArchiveEntry(engine, name, entry)) return true;
    }
    return archivesUnknown;
  }

  void CheckFile(int32_t position, std::string name, std::string_view kind) {
    if (name.empty() || FileExists(name)) return;
    if (jpegMode && kind == "picture" && name.size() > 4 &&
        EqualsIgnoringAsciiCase(std::string_view(name).substr(name.size() - 4), ".bmp") &&
        FileExists(name.substr(0, name.size() - 4) + ".jpg"))
      return;
    const std::string shown = Cp932ToUtf8(name, BadBytes::Escape);
    Report(position,
           std::string(kind) + " \"" + shown + "\" is neither in the game folder nor in its archives",
           "ロードエラー", "ファイル" + shown + "を開けません。");
  }

  void CheckPicture(int32_t position, const std::string& tagText) {
    ImageTag tag;
    if (ParseImageTag(tagText, tag) != ImageTagError::None) {
      Report(position, "bad image tag \"" + Cp932ToUtf8(tagText, BadBytes::Escape) + "\"", "タグエラー",
             "タグの指定がおかしいです。");
      return;
    }
    if (tag.isText) return;
    CheckFile(position, std::string(tag.fileName), "picture");
    if (tag.hasMask) CheckFile(position, std::string(tag.maskName), "picture");
  }

  // --- each statement -----------------------------------------------------------------------

  void CheckCommand(const Statement& s) {
    const CommandSpec& spec = *s.spec;
    const std::string name(spec.name);
    if (spec.cls == CommandClass::DefineOnly && !s.inDefine)
      Report(s.position, "\"" + name + "\" belongs in the define block (before game)", "構文エラー",
             "不正な命令\"" + name + "\"です。");
    if (spec.cls == CommandClass::RunOnly && s.inDefine)
      Report(s.position, "\"" + name + "\" cannot be used in the define block (only after game)",
             "構文エラー", "不正な命令\"" + name + "\"です。");
    if (s.kind == StatementKind::BadParameters) {
      Report(s.position, "the parameters of \"" + name + "\" do not fit: it takes " +
                             (spec.shape.empty() ? std::string("none") : ShapeInWords(spec.shape)));
      return;
    }
    int32_t after = s.end;
    while (IsBlank(text[after]))
      ++after;
    if (text[after] == ',')
      Report(after, "too many parameters for \"" + name + "\": it takes " +
                        (spec.shape.empty() ? std::string("none") : ShapeInWords(spec.shape)));
    if (!Operands(s)) return;
    std::string literal;
    for (size_t k = 0; k < operands.size(); ++k) {
      const ShapeOperand& op = operands[k];
      if (op.kind == OperandKind::Label && LiteralLabel(op, literal) && LabelPosition(literal) < 0)
        Report(s.position, "label *" + literal + " does not exist", "ラベルエラー",
               "ラベル*" + literal + "は存在しません");
      switch (op.role) {
      case OperandRole::Picture:
        if (LiteralString(op, literal)) CheckPicture(s.position, literal);
        break;
      case OperandRole::Sound:
        // "*N" plays CD track N.
        if (LiteralString(op, literal) && !(name.starts_with("play") && literal.starts_with("*")))
          CheckFile(s.position, literal, "sound");
        break;
      case OperandRole::Video:
        if (LiteralString(op, literal)) CheckFile(s.position, literal, "video");
        break;
      case OperandRole::Effect: {
        int32_t number = 0, next = op.end;
        while (IsBlank(text[next]))
          ++next;
        // With a ',' after it the number is an effect type given in place.
        if (text[next] != ',' && LiteralNumber(op, number) && number >= 2 && !definedEffects.count(number))
          Report(s.position, "effect " + std::to_string(number) + " is not defined by an effect command",
                 "エラー", "未定義のエフェクトを使いました");
        break;
      }
      case OperandRole::None: break;
      }
    }
    NotePage(s, name);
  }

  // What a command does to the page the text model fills: a new window or page, a new row, or
  // (a jump, a call, a choice, a cursor moved) a page the checker no longer follows.
  void NotePage(const Statement& s, const std::string& name) {
    if (name == "setwindow") return NoteWindow(s);
    if (name == "br") {
      if (window.pageKnown) NewRow(s.position);
      return;
    }
    if (name == "textclear") {
      window.grid.curCol = window.grid.curRow = 0;
      window.pageKnown = true;
      return;
    }
    if (s.spec->shape.find('l') != std::string_view::npos || name == "return" || name == "locate" ||
        name.starts_with("jump") || name == "skip" || name == "loadgame" || name == "reset")
      window.pageKnown = false;
  }

  void CheckUnknown(const Statement& s) {
    const std::string name = LowerName(Name(s));
    if (userCommands.count(name)) return;
    if (!s.inDefine && (name.starts_with("dv") || name.starts_with("v"))) {
      CheckFile(s.position, "voice\\" + name.substr(name.starts_with("dv") ? 2 : 1) + ".wav", "sound");
      return;
    }
    std::string what = "unknown command \"" + name + "\"";
    if (const std::string near = NearestCommandName(engine.commands, name); !near.empty())
      what += " (did you mean \"" + near + "\"?)";
    Report(s.position, what, "構文エラー", "不正な命令\"" + name + "\"です。");
  }

  // --- text and the window ------------------------------------------------------------------

  void NoteWindow(const Statement& s) {
    int32_t values[16];
    size_t count = 0;
    bool colourFrame = false;
    window.pageKnown = false;
    for (const ShapeOperand& op : operands) {
      if (op.kind != OperandKind::Number && op.kind != OperandKind::Colour) continue;
      if (count >= std::size(values)) return;
      if (op.kind == OperandKind::Colour) {
        colourFrame = count == 11;
        values[count++] = 0;
      } else if (!LiteralNumber(op, values[count++]) && count <= 8) {
        return; // a variable in the grid: the layout is not known
      }
    }
    // textX, textY, columns, rows, glyphW, glyphH, spacingX, spacingY, speed, bold, shadow, then
    // a colour and x1, y1, x2, y2, or a picture and x1, y1.
    if (count < 8) return;
    TextWindow& w = window.grid;
    w.textX = values[0], w.textY = values[1], w.columns = values[2], w.rows = values[3];
    w.glyphW = values[4], w.glyphH = values[5];
    w.pitchX = values[4] + values[6], w.pitchY = values[5] + values[7];
    window.frameKnown = colourFrame && count == 16;
    if (window.frameKnown)
      w.winX1 = values[12], w.winY1 = values[13], w.winX2 = values[14], w.winY2 = values[15];
    w.curCol = w.curRow = 0;
    window.pageKnown = true;
    window.setAt = s.position;
  }

  std::string WindowName() const {
    if (window.setAt < 0) return "the default window";
    int line = 1;
    ScriptFileName(engine, window.setAt, line);
    return "the window of the setwindow at line " + std::to_string(line);
  }

  // The engine's new row: past the last row is its error. False when reported.
  bool NewRow(int32_t position) {
    TextWindow& w = window.grid;
    w.curCol = 0;
    if (++w.curRow != w.rows) return true;
    Report(position, "text runs past the last row of " + WindowName() + " (a missing \\ page wait?)",
           "エラー", "文字が枠をはみ出してしまいました。");
    window.pageKnown = false;
    return false;
  }

  // Lays the characters of a text line out as the text display does (a cell for each two-byte
  // character, rows broken at the window's width, a new row at the line's end, a fresh page after
  // '\'), and reports the first character that falls outside the window, or the row past the
  // last. A line whose length is not known here ($ and % references) leaves the page unknown.
  void CheckTextLine(const Statement& s) {
    TextWindow& w = window.grid;
    const int32_t width = engine.window.screenWidth, height = engine.window.screenHeight;
    for (int32_t at = s.position; at < s.end;) {
      const char c = text[at];
      if (c == '\\') {
        w.curCol = w.curRow = 0;
        window.pageKnown = true;
        ++at;
        continue;
      }
      if (c == '$' || c == '%' || c == '?' || c == '!' || c == '<' || c == '>') window.pageKnown = false;
      if (c == '#') {
        at += 7;
        continue;
      }
      if (c == '@' || c == '_' || c == '/' || IsBlank(c) || !window.pageKnown || w.columns <= 0) {
        ++at;
        continue;
      }
      // Half-width text takes half cells and wraps by words: the page is not followed past it.
      if (!IsSjisLead(static_cast<unsigned char>(c))) {
        window.pageKnown = false;
        continue;
      }
      const int64_t x = int64_t(w.textX) + int64_t(w.curCol) * w.pitchX;
      const int64_t y = int64_t(w.textY) + int64_t(w.curRow) * w.pitchY;
      if (window.frameKnown &&
          (x < 0 || y < 0 || x + w.glyphW >= width || y + w.glyphH >= height || x < w.winX1 || y < w.winY1 ||
           x + w.glyphW >= w.winX2 || y + w.glyphH >= w.winY2)) {
        Report(at, "text overflows " + WindowName(), "エラー！", "文字がウィンドウからはみ出ました");
        window.pageKnown = false;
        continue;
      }
      at += 2;
      if (++w.curCol >= w.columns && !NewRow(at)) continue;
    }
    if (window.pageKnown && w.curCol != 0) NewRow(s.end);
    if (linePage) {
      w.curCol = w.curRow = 0;
      window.pageKnown = true;
    }
  }

  WindowModel window;

  void CheckStatements() {
    const std::vector<Label>& labels = engine.script.labels;
    size_t nextLabel = 0;
    for (const Statement& s : statements) {
      // A label may be reached from anywhere: the page before it is not the page after it.
      // The game starts at *start with the default window and an empty page.
      for (; nextLabel < labels.size() && labels[nextLabel].position <= s.position; ++nextLabel) {
        window.pageKnown = false;
        if (labels[nextLabel].name == "start") window = WindowModel{};
      }
      switch (s.kind) {
      case StatementKind::Command:
      case StatementKind::BadParameters: CheckCommand(s); break;
      case StatementKind::Unknown: CheckUnknown(s); break;
      case StatementKind::Text:
        if (s.inDefine)
          Report(s.position, "text cannot be shown in the define block", "定義ブロックエラー",
                 "*defineブロックには、表示文はおけません。");
        else if (!clickString)
          CheckTextLine(s);
        break;
      }
    }
  }
};

// The encoding of each numbered script file, before the loader reads them: a UTF-8 file would
// stop the load itself.
bool CheckEncodings(const std::string& folder, std::vector<CheckProblem>& problems) {
  bool loadable = true;
  for (int n = 0; n < kScriptFileCount; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%d.txt", n);
    const std::string path = ResolveGameFile(folder, name);
    std::string bytes;
    if (path.empty() || ReadRegularFilePrefix(path, size_t(kScriptBufferSize) * 2, bytes) != FileRead::Ok)
      continue;
    if (bytes.starts_with("\xEF\xBB\xBF")) continue; // a UTF-8 script by its byte-order mark
    const EncodingVerdict verdict = ClassifyScriptBytes(bytes);
    if (verdict.encoding == ScriptEncoding::ShiftJis) continue;
    CheckProblem p;
    p.file = name;
    size_t first = 0;
    if (verdict.encoding == ScriptEncoding::Utf8) {
      while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) < 0x80)
        ++first;
      p.text = std::string(name) + " looks like UTF-8: save it as Shift-JIS (CP932)";
      loadable = false;
    } else {
      first = size_t(verdict.badOffset);
      char what[96];
      std::snprintf(what, sizeof what, "byte 0x%02X is not Shift-JIS (CP932) text",
                    static_cast<unsigned char>(bytes[first]));
      p.text = what;
    }
    p.line = 1 + int(std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(first), '\n'));
    problems.push_back(std::move(p));
  }
  return loadable;
}

} // namespace

std::vector<CheckProblem> CheckGame(const std::string& folder) {
  HeadlessOptions options;
  options.boxLog = nullptr;
  options.diagnostics = nullptr;
  HeadlessPlatform platform(options);
  Engine engine(platform);
  engine.life.gameFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";

  std::vector<CheckProblem> early;
  if (!CheckEncodings(engine.life.gameFolder, early)) return early;

  Checker checker(engine);
  std::vector<int32_t> duplicates;
  try {
    LoadScript(engine);
    ScanLabelsListingDuplicates(engine, &duplicates);
  } catch (const ScriptError& error) {
    CheckProblem p;
    p.line = 0; // the engine's own line carries its file and line
    p.text = error.english.empty() ? Cp932ToUtf8(error.message, BadBytes::Escape) : error.english;
    p.caption = Cp932ToUtf8(error.caption, BadBytes::Escape);
    const std::string message = Cp932ToUtf8(error.message, BadBytes::Escape);
    p.message = message.substr(0, message.find('\n'));
    early.push_back(std::move(p));
    return early;
  }
  checker.text = engine.script.buffer.data();
  for (const int32_t at : duplicates) {
    int32_t end = at + 1;
    while (IsBlank(checker.text[end]))
      ++end;
    int32_t from = end;
    while (IsNameStart(checker.text[end]) || (end > from && IsDigit(checker.text[end])))
      ++end;
    const std::string name = Checker::LowerName({checker.text + from, size_t(end - from)});
    checker.Report(at, "label *" + name + " is defined more than once", "エラー",
                   "ラベル*" + name + "の多重定義です。");
  }

  checker.SplitStatements();
  const int32_t definePosition = checker.LabelPosition("define");
  if (definePosition < 0)
    checker.Report(0, "the script has no *define block", "ラベルエラー", "ラベル*defineは存在しません");
  else if (!checker.MarkDefineBlock(definePosition))
    checker.Report(checker.LabelLine(definePosition),
                   "the define block has no game: end it with game before *start");
  if (checker.LabelPosition("start") < 0)
    checker.Report(0, "the script has no *start label", "ラベルエラー", "ラベル*startは存在しません");
  checker.CheckStatements();

  std::stable_sort(checker.problems.begin(), checker.problems.end(),
                   [](const CheckProblem& a, const CheckProblem& b) { return a.position < b.position; });
  early.insert(early.end(), checker.problems.begin(), checker.problems.end());
  return early;
}

std::string FormatProblem(const CheckProblem& problem) {
  std::string line = problem.line == 0
                         ? problem.text
                         : problem.file + ":" + std::to_string(problem.line) + ": " + problem.text;
  if (!problem.caption.empty()) line += " (" + problem.caption + ": " + problem.message + ")";
  return line;
}
