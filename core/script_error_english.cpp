// The English meaning of each script error the engine reports, matched by
// the engine's own message text, so that one table serves every error path.
#include "core/script_error_english.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/commands.h"
#include "core/engine.h"

namespace {

// Both texts are UTF-8, so a CP932 message must be converted before it is compared. The details
// are numbered by their order in the Japanese text, whichever of %s and %d they are.
struct Translation {
  const char* japanese; // the engine's message; %s and %d stand for its details
  const char* english;  // %1, %2, %3 take the details in order
};

// The first entry that matches wins, so a pattern with a wide %s must stand after any narrower
// message it would also cover. A changed engine message needs the same change here, or it falls
// back to the caption's meaning. EnglishErrorLine looks for the exact words of the first entry, up
// to its opening quote, to add its hints; rewording that entry would silence them.
constexpr Translation kTranslations[] = {
    {"不正な命令\"%s\"です。", "unknown command \"%1\""},
    {"ラベル*%sは存在しません", "label *%1 does not exist"},
    {"ラベル*%sの多重定義です。", "label *%1 is defined more than once"},
    {"ラベルが5000を超えました。", "more than 5000 labels"},
    {"ファイルの終端に達しました。", "the script ran past its last line (a missing end, goto or return?)"},
    {"*defineブロックには、表示文はおけません。",
     "text cannot be shown in the define block (a run-only command, a text line, or no game to end the "
     "block?)"},
    {"数字がくるべきところに数字がありません。", "a number was expected here"},
    {"文字列が来るべきところに文字列がありません。", "a string was expected here"},
    {"ラベル名が来るべきところにラベル名が来ませんでした。", "a label (*name) was expected here"},
    {"エイリアス名が来るべきところにエイリアス名がありません。", "an alias name was expected here"},
    {"コンマが必要なところにコンマが有りません。", "a comma was expected here"},
    {"文字列中に改行が有ります。", "a string runs to the end of its line (a missing closing quote?)"},
    {"文字列が長すぎます。:%s", "the string is too long: %1"},
    {"数字が長すぎます。:%s", "the number is too long: %1"},
    {"長すぎるトークンです:%s", "the word is too long: %1"},
    {"パラメータの入れ子が深すぎます。", "the expression nests too deeply"},
    {"カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。",
     "a colour must be written #rrggbb, as in HTML (#75fe1b)"},
    {"ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。",
     "a string given for a label must start with *"},
    {"%sの第一引数は数字／文字変数／配列です。",
     "the first parameter of %1 must be a number or string variable or an array element"},
    {"%sの第一引数は数字／文字変数です。", "the first parameter of %1 must be a number or string variable"},
    {"%sの第一引数は数字変数です。", "the first parameter of %1 must be a number variable (%)"},
    {"%sの第一引数は数値変数です。", "the first parameter of %1 must be a number variable (%)"},
    {"%sの第ニ引数は数字変数です。", "the second parameter of %1 must be a number variable (%)"},
    {"%sの第一引数は文字変数です。", "the first parameter of %1 must be a string variable ($)"},
    {"%sの引数は数字変数です。", "the parameter of %1 must be a number variable (%)"},
    {"for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。",
     "for is written: for %var=number to number [step number]"},
    {"break文に対応するnext文が見つかりませんでした。", "break finds no next after it"},
    {"SKIPがスクリプトの範囲を飛び出しました。", "skip jumps outside the script"},
    {"gosub文のせいでスタックが溢れました。", "too many nested gosub calls"},
    {"for文のせいでスタックが溢れました。", "too many nested for loops"},
    {"textgosub処理のせいでスタックが溢れました。", "too many nested textgosub calls"},
    {"rgosub処理のせいでスタックが溢れました。", "too many nested rgosub calls"},
    {"returnとgosub文が正しく対応していません。", "return without a gosub"},
    {"next文とfor文が正しく対応していません。", "next without a for"},
    {"break文とfor文が正しく対応していません。", "break outside a for loop"},
    {"スタックの内容が壊れています。", "the call stack is damaged"},
    {"０で除算しました。", "division by zero"},
    {"０で剰余演算しました。", "remainder of a division by zero (mod 0)"},
    {"%sの第二引数に０が指定されました。", "the second parameter of %1 is 0"},
    {"rnd2の範囲が空です。第三引数は第二引数以上にしてください。",
     "the range of rnd2 is empty: its third parameter must not be smaller than its second"},
    {"midの開始位置と長さには０以上の数を指定してください。",
     "the start and length of mid must not be negative"},
    {"effect命令の第一パラメータは2～255です。", "effect numbers are 2 to 255"},
    {"未定義のエフェクトを使いました", "effect number not defined by effect"},
    {"不正なエフェクト番号です。EFFECT命令をチェックしてください。",
     "bad effect number: check the effect command"},
    {"ファイル%sを開けません。", "cannot open file %1"},
    {"%sが開けませんでした。", "cannot open %1"},
    {"ORVアーカイブからファイル%sがみつかりません", "file %1 is not in the archive"},
    {"文字がウィンドウからはみ出ました",
     "text overflowed the window (a line longer than setwindow allows, or a script not saved as "
     "Shift-JIS?)"},
    {"文字が枠をはみ出してしまいました。", "text ran outside its frame"},
    {"textmodeが非表示設定なのに文字を書こうとしました。", "text shown while the text window is hidden"},
    {"表示文中の、/の次は改行文字でなければなりません。", "a / in a text line must end the line"},
    {"タグの指定がおかしいです。", "bad image tag"},
    {"画像タグ:sの次は色指定#rrggbbです。", "the image tag :s must be followed by a colour #rrggbb"},
    {"画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。",
     "a picture with a :m mask file cannot have several cells"},
    {"選択肢がありません。", "a choice without items"},
    {"選択肢が多すぎます。", "too many choice items"},
    {"%sの番号がcselの選択肢の範囲外です。", "the number given to %1 is not an item of csel"},
    {"変数の番号%sは範囲（0～4095）の外です。", "variable number %1 is outside 0-4095"},
    {"配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）",
     "array index out of range (dimension %1: largest %2, given %3)"},
    {"配列の大きさの指定が間違っています（第%d次元 指定値%d）", "bad array size (dimension %1: given %2)"},
    {"配列の添字指定が間違っています。", "bad array index"},
    {"未宣言の配列変数を使いました。", "array used before its dim"},
    {"配列変数の二重宣言です。", "array declared twice"},
    {"配列変数が多すぎます。", "too many arrays"},
    {"配列の次元は20までです。", "arrays have at most 20 dimensions"},
    {"配列が大きすぎます。全部の配列で16777216要素までです。", "arrays too large: 16777216 elements in all"},
    {"配列変数指定が間違っています。", "bad array variable"},
    {"Dim文の第一引数は~数字です。", "dim takes ?number[size]..."},
    {"movlの第一引数は?数字です。", "the first parameter of movl must be an array (?number)"},
    {"数字エイリアス%sが二重定義されています。", "number alias %1 is defined twice"},
    {"文字列エイリアス%sが二重定義されています。", "string alias %1 is defined twice"},
    {"数字エイリアスが多すぎます。", "too many number aliases"},
    {"文字列エイリアスが多すぎます。", "too many string aliases"},
    {"定義されていないスプライト%sを使おうとしました。", "sprite %1 is not loaded"},
    {"シナリオが長すぎます。", "the script is too long (5 MB at most)"},
    {"セーブデータが壊れています。", "the save file is damaged"},
    {"ロード失敗!", "loading the save failed"},
    {"if条件式が間違っています。", "bad if condition"},
    {"fchk条件式は、定義ブロックでは使えません。", "fchk cannot be used in the define block"},
    {"lchk条件式は、定義ブロックでは使えません。", "lchk cannot be used in the define block"},
    {"jumpf命令が~を見つけられませんでした。", "jumpf finds no ~ after it"},
    {"jumpb命令が~を見つけられませんでした。", "jumpb finds no ~ before it"},
    {"trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。",
     "trap takes off, *label, stop or resume"},
    {"timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。",
     "timertrap takes off, *label, stop or resume first"},
    {"monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。",
     "monocro takes a colour #rrggbb, or off"},
    {"%sのパラメータは#rrggbbの色指定です。", "%1 takes a colour #rrggbb"},
    {"%sのパラメータが違います。", "bad parameters of %1"},
    {"%s命令へのパラメータが間違っています。", "bad parameters of %1"},
    {"setwindowの縦横文字数指定が間違っています。", "bad character counts in setwindow"},
    {"shadedistanceの影の位置が範囲外です。", "shadedistance offsets are -64 to 64"},
    {"ファイル文字列指定は(\"ファイル名\")という形式です。", "a file string is written (\"file name\")"},
    {"ボリュームは０～１００です。", "volumes are 0 to 100"},
    {"カーソルは０（通常）と１（クリック消去用）です。",
     "cursor numbers are 0 (click wait) and 1 (page wait)"},
    {"カーソルファイルが見つかりません。", "cursor file not found"},
    {"mousecursorのパラメータは、offかファイル名です。", "mousecursor takes off or a file name"},
    {"humanz指定が範囲外です。", "humanz is out of range"},
    {"rmenu命令の項目が多すぎます。", "too many rmenu items"},
    {"resetmenuは一度だけしか使えません。", "resetmenu can be used only once"},
    {"resetmenuを使わないとメニューをカスタムできません。",
     "the menu bar can be changed only after resetmenu"},
    {"メニューカスタマイズ指定が間違っています。", "bad menu bar item"},
    {"exbtn命令を使ったときには必ずexbtn_d命令も必要です。", "exbtn needs exbtn_d"},
    {"拡張ボタン指定が間違っています。", "bad exbtn specification"},
    {"SPI設定が多すぎます。", "too many picture plug-ins"},
    {"Sound press plug-in設定が多すぎます。", "too many sound plug-ins"},
    {"BMPが圧縮されていません", "the BMP is not compressed"},
    {"トラック%dを再生できません。", "cannot play CD track %1"},
};

// The Japanese text is compared as a prefix, so a caption may carry more text after it.
struct CaptionMeaning {
  const char* japanese;
  const char* english;
};

// Used only for messages that no translation matches. No caption here is a prefix of another, so
// at most one entry fits and the order does not matter.
constexpr CaptionMeaning kCaptions[] = {
    {"構文エラー", "syntax error"},       {"実行時エラー", "run-time error"},
    {"命令エラー", "command error"},      {"ラベルエラー", "label error"},
    {"ロードエラー", "load error"},       {"スタックエラー", "stack error"},
    {"０除算エラー", "division error"},   {"パラメータエラー", "parameter error"},
    {"タグエラー", "image tag error"},    {"定義ブロックエラー", "define block error"},
    {"スクリプトエラー", "script error"}, {"CD-DA再生エラー", "CD error"},
};

// Matches text against a pattern whose %s and %d stand for any text (the
// shortest that lets the rest match); the details go to captures.
bool MatchPattern(std::string_view pattern, std::string_view text, std::vector<std::string_view>& captures) {
  // The pattern must use up the whole text; anything left over is a mismatch.
  if (pattern.empty()) return text.empty();
  // A '%' before any other character is compared literally, which the entry for the for statement
  // needs with its "%変数番号". %d is not checked for digits: it takes any text, as %s does.
  if (pattern.size() >= 2 && pattern[0] == '%' && (pattern[1] == 's' || pattern[1] == 'd')) {
    // Tries the shortest capture first and lengthens it by a byte until the rest fits. For "a%sb"
    // and "axbb", taking nothing fails at 'x', taking "x" leaves a 'b' over, and taking "xb"
    // matches.
    for (size_t take = 0; take <= text.size(); ++take) {
      // Pushed before the recursion so that captures stand in pattern order. The pop after a
      // failed try removes it again, so a failed match leaves the list as it found it. The views
      // point into text, which must outlive them.
      captures.push_back(text.substr(0, take));
      if (MatchPattern(pattern.substr(2), text.substr(take), captures)) return true;
      captures.pop_back();
    }
    return false;
  }
  // The empty test comes first because text[0] may be read only when there is a byte. Each call
  // uses up part of the pattern, so the recursion is no deeper than the pattern is long.
  return !text.empty() && pattern[0] == text[0] && MatchPattern(pattern.substr(1), text.substr(1), captures);
}

// Puts capture n-1 in place of %n: the captures 2, 9 and 12 turn the array index entry into "array
// index out of range (dimension 2: largest 9, given 12)". A number without a capture leaves
// nothing behind. Captured text is appended as it is, so a "%1" inside it is not filled in.
std::string FillTemplate(std::string_view english, const std::vector<std::string_view>& captures) {
  std::string out;
  for (size_t i = 0; i < english.size(); ++i) {
    const char next = i + 1 < english.size() ? english[i + 1] : 0;
    // A '%' without a digit from 1 to 9 after it is copied, as in "a number variable (%)". At the
    // end of the text next is 0, so a last '%' is kept too.
    if (english[i] == '%' && next >= '1' && next <= '9') {
      const size_t n = size_t(next - '1');
      if (n < captures.size()) out.append(captures[n]);
      // Skips the digit; the loop's own step passes the '%'.
      ++i;
    } else {
      out += english[i];
    }
  }
  return out;
}

// Counts the single-byte insertions, deletions and replacements that turn a into b; case counts as
// a difference. One row is enough: after round i, row[j] is the distance from the first i bytes of
// a to the first j bytes of b. "bgg" against "bg" gives the rows 0 1 2, 1 0 1, 2 1 0 and 3 2 1, so
// the result is 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  // Before any byte of a, reaching j bytes of b takes j insertions.
  for (size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j - 1, which the row itself no longer has once row[j - 1]
    // is overwritten.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // The choices are to delete a[i - 1], to insert b[j - 1], or to replace one by the other,
      // which is free when they are equal. row[j] on the right is still the previous row's value,
      // so above must be saved before this line.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

} // namespace

// Looks at the message first and at the caption only when no pattern fits, so a known message
// reads the same under every caption. The captures are views into messageUtf8; FillTemplate copies
// them into the result before they go out of use.
std::string EnglishErrorText(std::string_view captionUtf8, std::string_view messageUtf8) {
  std::vector<std::string_view> captures;
  for (const Translation& t : kTranslations) {
    captures.clear();
    if (MatchPattern(t.japanese, messageUtf8, captures)) return FillTemplate(t.english, captures);
  }
  // AVI errors carry the decoder's own English reason.
  if (captionUtf8.substr(0, 9) == "AVI Error") return "video: " + std::string(messageUtf8);
  // Stays "error" for a caption that the table lacks. An unlisted message "x" under "ラベルエラー" comes
  // out as "label error: x".
  const char* meaning = "error";
  for (const CaptionMeaning& c : kCaptions)
    if (captionUtf8.substr(0, std::string_view(c.japanese).size()) == c.japanese) meaning = c.english;
  return std::string(meaning) + ": " + std::string(messageUtf8);
}

// The line is set before the switch, so it is valid whichever name is returned. A scrambled script
// is loaded as one file with only fileEnds[0] set, so its lines count from the start of the buffer
// and its name does not depend on file.
std::string ScriptFileName(const Engine& engine, int32_t position, int& line) {
  int file = 0;
  LocateScriptPosition(engine.script, position, file, line);
  switch (engine.script.source) {
  case ScriptSource::SecretFile: return "orvn_sec.dat";
  case ScriptSource::ScrambledFile: return "orvtext.dat";
  case ScriptSource::NumberedFiles: break;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%d.txt", file);
  return name;
}

// The limit grows with the name: 3 letters allow 2 edits, 12 letters allow 4.
std::string NearestCommandName(const CommandRegistry& registry, std::string_view name) {
  const size_t limit = std::max<size_t>(2, name.size() / 3);
  std::string_view best;
  // Starting one past the limit lets the strict comparison below accept a distance equal to the
  // limit and refuse a larger one. On a tie the command registered first stays. If nothing is near
  // enough, best remains empty and so does the result.
  size_t bestDistance = limit + 1;
  for (const CommandSpec& spec : registry.specs) {
    // A command without a handler is not offered; EnglishErrorLine also asks for a handler before
    // it says which block a command belongs to.
    if (!spec.handler) continue;
    const size_t d = EditDistance(name, spec.name);
    if (d < bestDistance) bestDistance = d, best = spec.name;
  }
  return std::string(best);
}
