// Define-block commands of the menu bar, the right-click menu and the lookback.
// Pictures and voices are only named here; they are loaded when they are used.
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/readers.h"
#include "core/script_error.h"
#include "menus/font_faces.h"
#include "menus/menu_commands.h"
#include "platform/encoding.h"

namespace {

// Parses the define block's menu commands from the script cursor and stores what they say in the
// engine's menu bar, system menu and lookback settings. The table at the end ties each script name
// to its handler. Handlers with several parameters collect them in locals and store them after the
// last one is read. `resetmenu` has to come before `insertmenu`, and the flag it sets later
// decides which branch SetUpMenuForGame takes. SetUpMenuBarForRun builds a fresh bar, so it
// belongs before the commands that edit it.
inline char At(const Engine& engine) { return engine.script.buffer[engine.script.cursor]; }

// Steps over blanks and a ',' when one follows; false when none does.
bool TakeComma(Engine& engine) {
  // Blanks are consumed even when no comma follows, so a false result can still have moved the
  // cursor.
  SkipBlanks(engine);
  if (At(engine) != ',') return false;
  ++engine.script.cursor;
  return true;
}

bool IsFontKeyword(std::string_view word) { return EqualsIgnoringAsciiCase(word, "font"); }
bool IsSubKeyword(std::string_view word) { return EqualsIgnoringAsciiCase(word, "sub"); }
bool IsMenuKeyword(std::string_view word) {
  // ReadKeyword asks this before it looks at aliases, so a word accepted here keeps its keyword
  // meaning even if a string alias has the same name.
  return CustomMenuCommand(word) != 0 || IsFontKeyword(word) || IsSubKeyword(word);
}
bool IsSystemMenuKeyword(std::string_view word) { return SystemMenuAction(word) >= 0; }

void CmdResetMenu(Engine& engine) {
  MenuBar& bar = engine.menuBar;
  if (bar.customised) ScriptFail(engine, "エラー", "resetmenuは一度だけしか使えません。");
  bar.customised = true;
  bar.items.clear();
}

// insertmenu text, keyword[, depth]
void CmdInsertMenu(Engine& engine) {
  if (!engine.menuBar.customised)
    ScriptFail(engine, "エラー", "resetmenuを使わないとメニューをカスタムできません。");
  StringParam text = ReadStringParam(engine);
  ExpectComma(engine);
  const std::string keyword = ReadKeyword(engine, IsMenuKeyword);
  // Without a third parameter the depth is 0.
  const int32_t depth = TakeComma(engine) ? ReadNumberParam(engine) : 0;

  MenuItem item;
  item.text = text.view();
  // Zero means the keyword is no plain command; only then are the two submenu keywords tried.
  if (const int32_t command = CustomMenuCommand(keyword)) {
    item.command = command;
  } else if (IsFontKeyword(keyword)) {
    item.kind = MenuItemKind::FontSubmenu;
    // The default font gets its own entry ahead of the listed faces, already checked, so the
    // submenu has a choice even while fontFaces is still empty.
    MenuItem byDefault;
    byDefault.text = Utf8ToCp932("デフォルト");
    byDefault.command = kMenuDefaultFont;
    byDefault.checked = true;
    item.items.push_back(std::move(byDefault));
    ListFontFaces(item, engine.menu.fontFaces);
  } else if (IsSubKeyword(keyword)) {
    item.kind = MenuItemKind::Submenu;
  } else {
    ScriptFail(engine, "エラー", "メニューカスタマイズ指定が間違っています。");
  }
  // Without a submenu at that depth there is nowhere to put the item; it is left out.
  InsertMenuItem(engine.menuBar, std::move(item), depth);
}

void CmdKillMenu(Engine& engine) { DeleteTopLevelItem(engine.menuBar, ReadNumberParam(engine)); }

// rmenu text, keyword, text, keyword, ... to the end of the line.
void CmdRMenu(Engine& engine) {
  // Items gather in a local list that replaces the stored one at the end, so a second `rmenu` does
  // not add to the first.
  std::vector<SystemMenuItem> items;
  do {
    StringParam text = ReadStringParam(engine);
    ExpectComma(engine);
    const int32_t action = SystemMenuAction(ReadKeyword(engine, IsSystemMenuKeyword));
    if (action < 0) ScriptFail(engine, "エラー", "rmenu命令へのパラメータが間違っています。");
    // Tested before the push, so the list can reach kMaxSystemMenuItems but never pass it.
    if (items.size() == kMaxSystemMenuItems) ScriptFail(engine, "エラー", "rmenu命令の項目が多すぎます。");
    items.push_back(SystemMenuItem{std::string(text.view()), action});
  } while (TakeComma(engine));
  engine.systemMenuSettings.items = std::move(items);
  // `rmenu`, `rlookback` and `roff` all write this one mode, so the last of them to run decides
  // what a right click does.
  engine.systemMenuSettings.rightClickMode = kRightClickSystemMenu;
}

void CmdRLookback(Engine& engine) { engine.systemMenuSettings.rightClickMode = kRightClickLookback; }

void CmdROff(Engine& engine) { engine.systemMenuSettings.rightClickMode = kRightClickOff; }

// menusetwindow glyph width, glyph height, spacing x, spacing y, bold, shadow[, #rrggbb]
// A last parameter that is not a colour is read and left unused.
void CmdMenuSetWindow(Engine& engine) {
  int32_t values[6];
  for (int i = 0; i < 6; ++i) {
    if (i > 0) ExpectComma(engine);
    values[i] = ReadNumberParam(engine);
  }
  bool hasColour = false;
  int32_t colour = 0;
  if (TakeComma(engine)) {
    SkipBlanks(engine);
    hasColour = At(engine) == '#';
    if (hasColour) {
      // ReadColour is given the position just after the '#'. The cursor is then moved by hand over
      // 7 characters, the '#' and six digits.
      colour = ReadColour(engine, engine.script.cursor + 1);
      engine.script.cursor += 7;
      SkipBlanks(engine);
    } else {
      ReadNumberParam(engine);
    }
  }
  SystemMenuSettings& menu = engine.systemMenuSettings;
  // Without a colour the dim colour set earlier stays as it was.
  if (hasColour) menu.dimColour = colour;
  // A glyph of no size shows nothing and an advance below one pixel stacks
  // the menu's lines on one another: the default glyph and no spacing stand in.
  const SystemMenuSettings defaults;
  menu.glyphWidth = values[0] > 0 ? values[0] : defaults.glyphWidth;
  menu.glyphHeight = values[1] > 0 ? values[1] : defaults.glyphHeight;
  // The sum is made in 64 bits because glyph size plus spacing can exceed the int32_t range. Width
  // 26 with spacing 2 gives a pitch of 28; with spacing -30 the sum is -4, so the pitch falls back
  // to 26.
  const int64_t advanceX = int64_t(menu.glyphWidth) + values[2],
                advanceY = int64_t(menu.glyphHeight) + values[3];
  menu.pitchX = advanceX > 0 && advanceX <= INT32_MAX ? int32_t(advanceX) : menu.glyphWidth;
  menu.pitchY = advanceY > 0 && advanceY <= INT32_MAX ? int32_t(advanceY) : menu.glyphHeight;
  menu.bold = values[4];
  menu.shadow = values[5];
}

void CmdMenuSelectColor(Engine& engine) {
  int32_t colours[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) ExpectComma(engine);
    colours[i] = ReadColourLiteral(engine, "エラー", "menuselectcolorのパラメータが違います。");
  }
  // The order in the script is the line under the pointer, then ordinary lines, then slots without
  // a save file.
  engine.systemMenuSettings.highlightColour = colours[0];
  engine.systemMenuSettings.normalColour = colours[1];
  engine.systemMenuSettings.noDataColour = colours[2];
}

void CmdMenuSelectVoice(Engine& engine) {
  // Entry i is voice number i + 1 for PlayMenuVoice, which plays nothing for an empty name. The
  // slot list uses 1 on opening, 2 on cancel, 3 on moving to a line, 4 on choosing and 5 on
  // clicking an empty slot when loading.
  std::array<std::string, 7> voices;
  for (size_t i = 0; i < voices.size(); ++i) {
    if (i > 0) ExpectComma(engine);
    voices[i] = ReadStringParam(engine).view();
  }
  engine.systemMenuSettings.voices = std::move(voices);
}

void CmdLookbackColor(Engine& engine) {
  engine.lookbackSettings.textColour =
      ReadColourLiteral(engine, "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。");
}

void CmdLookbackButton(Engine& engine) {
  std::array<std::string, 4> tags;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i > 0) ExpectComma(engine);
    tags[i] = ReadStringParam(engine).view();
  }
  engine.lookbackSettings.buttonTags = std::move(tags);
  // Keeps ChooseLookbackButtons from overwriting these tags with the defaults.
  engine.lookbackSettings.buttonsGiven = true;
}

void CmdLookbackVoice(Engine& engine) { engine.lookbackSettings.pageVoice = ReadStringParam(engine).view(); }

} // namespace

// The first character picks the path: a letter or underscore starts a bare word, anything else is
// read as a string parameter. The result is not guaranteed to be a keyword, since strings, alias
// texts and unknown words are returned unchecked; callers must test it, as `insertmenu` and
// `rmenu` do.
std::string ReadKeyword(Engine& engine, bool (*isKeyword)(std::string_view)) {
  SkipBlanks(engine);
  const char c = At(engine);
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
    return std::string(ReadStringParam(engine).view());
  NameToken word = ReadNameToken(engine);
  if (!isKeyword(word.view())) {
    const auto alias = engine.vars.stringAliases.find(word.view());
    if (alias != engine.vars.stringAliases.end()) return alias->second;
  }
  return std::string(word.view());
}

// Returns -1 for an unknown keyword. Callers test the sign, so every action in the table must be
// zero or more.
int32_t SystemMenuAction(std::string_view keyword) {
  struct Entry {
    std::string_view name;
    int32_t action;
  };
  static constexpr Entry kActions[] = {
      {"lookback", kActionLookback},   {"windowerase", kActionWindowErase},
      {"load", kActionLoad},           {"save", kActionSave},
      {"reset", kActionReset},         {"skip", kActionSkip},
      {"lookback2", kActionLookback2}, {"resetdlg", kActionResetDialog},
      {"rollback", kActionRollback},
  };
  for (const Entry& e : kActions)
    if (EqualsIgnoringAsciiCase(e.name, keyword)) return e.action;
  return -1;
}

// Fills in all the default tags unless `lookbackbutton` supplied its own.
void ChooseLookbackButtons(LookbackSettings& settings) {
  if (settings.buttonsGiven) return;
  for (size_t i = 0; i < settings.buttonTags.size(); ++i)
    settings.buttonTags[i] = kDefaultLookbackButtons[i];
}

void SetUpMenuBarForRun(Engine& engine) {
  // Replaces the whole bar, so the font check and the known faces have to be applied again before
  // it is attached.
  engine.menuBar = BuiltInMenuBar();
  engine.menu.currentFontItem = kMenuDefaultFont;
  SetMenuCheck(engine.menuBar, kMenuDefaultFont, true);
  // The faces found by an earlier pass stay: the installed fonts do not change in a run.
  ListFontFacesInBar(engine.menuBar, engine.menu.fontFaces);
  AttachMenuBar(engine);
  // Listing the faces is slow, so it is skipped on a platform that draws no menu bar.
  if (engine.platform.drawsMenuBar()) ListFontFacesOnce(engine);
}

void SetUpMenuForGame(Engine& engine) {
  if (!engine.menuBar.customised) {
    // `game` makes the default font the player's font.
    SetMenuCheck(engine.menuBar, engine.menu.currentFontItem, false);
    // The old check is cleared first, while currentFontItem still names it. If the default was
    // already current, this order leaves it checked.
    SetMenuCheck(engine.menuBar, kMenuDefaultFont, true);
    engine.menu.currentFontItem = kMenuDefaultFont;
    if (!engine.menu.autoModeEnabled) RemoveAutoModeItems(engine.menuBar);
    AttachMenuBar(engine);
    return;
  }
  AttachMenuBar(engine);
  const TextSettings& text = engine.textSettings;
  // Room for the six commands that are always posted and the text speed, which is optional.
  int32_t commands[7];
  int count = 0;
  // A customised bar gets the current settings as menu commands, queued here as if the player had
  // chosen them and carried out when the messages are handled.
  commands[count++] = engine.window.displayMode ? kMenuFullScreen : kMenuWindowed;
  commands[count++] = engine.soundSettings.soundOn ? kMenuSoundOn : kMenuSoundOff;
  commands[count++] = engine.readMarks.skipStopsAtUnread ? kMenuKidokuOn : kMenuKidokuOff;
  commands[count++] = engine.soundSettings.cdOn ? kMenuCdOn : kMenuCdOff;
  commands[count++] = text.pageMode ? kMenuClickPage : kMenuClickDefault;
  // The three speed commands must have consecutive identifiers: speed 2 posts kMenuTextSlow + 2. A
  // speed outside 0 to 2 matches no item and posts nothing.
  if (text.menuSpeed >= 0 && text.menuSpeed <= 2) commands[count++] = kMenuTextSlow + text.menuSpeed;
  commands[count++] = kMenuDefaultFont;
  for (int i = 0; i < count; ++i)
    engine.messages.post(Message{MsgId::Command, 0, 0, commands[i]});
}

namespace {

// The third column describes the parameters and must agree with what the handler reads, so change
// both together.
constexpr CommandEntry kMenuDefineCommands[] = {
    {"resetmenu", CommandClass::DefineOnly, "", CmdResetMenu},
    {"insertmenu", CommandClass::DefineOnly, "s,(w|s)[,n]", CmdInsertMenu},
    {"killmenu", CommandClass::DefineOnly, "n", CmdKillMenu},
    {"rmenu", CommandClass::DefineOnly, "s,(w|s){,s,(w|s)}", CmdRMenu},
    {"rlookback", CommandClass::DefineOnly, "", CmdRLookback},
    {"roff", CommandClass::DefineOnly, "", CmdROff},
    {"menusetwindow", CommandClass::DefineOnly, "n,n,n,n,n,n[,(c|n)]", CmdMenuSetWindow},
    {"menuselectcolor", CommandClass::DefineOnly, "c,c,c", CmdMenuSelectColor},
    {"menuselectvoice", CommandClass::DefineOnly, "a,a,a,a,a,a,a", CmdMenuSelectVoice},
    {"lookbackcolor", CommandClass::DefineOnly, "c", CmdLookbackColor},
    {"lookbackbutton", CommandClass::DefineOnly, "i,i,i,i", CmdLookbackButton},
    {"lookbackvoice", CommandClass::DefineOnly, "a", CmdLookbackVoice},
};

} // namespace

CommandTable MenuDefineCommands() { return kMenuDefineCommands; }
