/*
 * Builds the menu bar as a tree of items and edits that tree in place. The built-in bar is
 * assembled from nested command and submenu items, while a game's own bar grows through keyword
 * lookup and insertion. Lookups and check marks walk the tree recursively and go by command
 * identifier, so an item's place matters only to insertion, deletion and the removal of the
 * automatic-mode items. Nothing here gives the bar to the window; callers do that with
 * AttachMenuBar after a change.
 */
#include "menus/menu_bar.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/encoding.h"

namespace {

MenuItem Command(const char* textUtf8, int32_t command, bool checked = false) {
  MenuItem item;
  item.text = Utf8ToCp932(textUtf8);
  item.command = command;
  item.checked = checked;
  return item;
}

// The command is left at its default, so code that searches by command has to test the kind first.
MenuItem Submenu(const char* textUtf8, std::vector<MenuItem> items,
                 MenuItemKind kind = MenuItemKind::Submenu) {
  MenuItem item;
  item.text = Utf8ToCp932(textUtf8);
  item.kind = kind;
  item.items = std::move(items);
  return item;
}

struct Keyword {
  std::string_view name;
  int32_t command;
};

// The size must match the entries: with a larger one, the spare entries would have empty names and
// an empty keyword would match them.
constexpr std::array<Keyword, 21> kKeywords = {{
    {"RESET", kMenuReset},
    {"END", kMenuEnd},
    {"FULL", kMenuFullScreen},
    {"WINDOW", kMenuWindowed},
    {"VERSION", kMenuVersion},
    {"SKIP", kMenuSkip},
    {"AUTO", kMenuAutoMode},
    {"CDDRIVE", kMenuCdDrive},
    {"DWAVEVOLUME", kMenuVolumeDialog},
    {"WAVEON", kMenuSoundOn},
    {"WAVEOFF", kMenuSoundOff},
    {"CDON", kMenuCdOn},
    {"CDOFF", kMenuCdOff},
    {"TEXTSLOW", kMenuTextSlow},
    {"TEXTMIDDLE", kMenuTextNormal},
    {"TEXTFAST", kMenuTextFast},
    {"CLICKDEF", kMenuClickDefault},
    {"CLICKPAGE", kMenuClickPage},
    {"KIDOKUON", kMenuKidokuOn},
    {"KIDOKUOFF", kMenuKidokuOff},
    {"ROLLBACK", kMenuRollback},
}};

// Depth first, so the topmost match wins. The pointer refers into the tree and may dangle once
// items are inserted or erased.
const MenuItem* Find(const std::vector<MenuItem>& items, int32_t command) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItemKind::Command && item.command == command) return &item;
    if (const MenuItem* inner = Find(item.items, command)) return inner;
  }
  return nullptr;
}

// Goes on after a match, because a game's bar may hold the same command more than once.
void SetCheck(std::vector<MenuItem>& items, int32_t command, bool checked) {
  for (MenuItem& item : items) {
    if (item.kind == MenuItemKind::Command && item.command == command) item.checked = checked;
    SetCheck(item.items, command, checked);
  }
}

// A font submenu is filled but not searched for further ones inside it. Each call adds the faces
// again; ListFontFacesOnce guards against that.
void ListFacesInFontMenus(std::vector<MenuItem>& items, const std::vector<std::string>& faces) {
  for (MenuItem& item : items) {
    if (item.kind == MenuItemKind::FontSubmenu)
      ListFontFaces(item, faces);
    else if (item.kind == MenuItemKind::Submenu)
      ListFacesInFontMenus(item.items, faces);
  }
}

} // namespace

MenuBar BuiltInMenuBar() {
  MenuBar bar;
  bar.items.push_back(Submenu(
      "画面", {Command("フルスクリーン", kMenuFullScreen), Command("ウィンドウ", kMenuWindowed, true)}));
  bar.items.push_back(
      Submenu("フォント", {Command("デフォルト", kMenuDefaultFont, true)}, MenuItemKind::FontSubmenu));
  bar.items.push_back(Submenu(
      "表示形式", {Command("デフォルト", kMenuClickDefault, true), Command("一ページごと", kMenuClickPage),
                   // Stepping back a page sits with the ways text moves on; the widest bar has no room
                   // for one more top-level item, and killmenu's positions stay those of the items.
                   Command("戻る", kMenuRollback)}));
  bar.items.push_back(
      Submenu("文字速度", {Command("低速", kMenuTextSlow), Command("普通", kMenuTextNormal, true),
                           Command("高速", kMenuTextFast)}));
  // RemoveAutoModeItems finds the volume dialog only as the third item, so the order here matters.
  bar.items.push_back(
      Submenu("ボリューム", {Command("オン", kMenuSoundOn, true), Command("オフ", kMenuSoundOff),
                             Command("ボリューム", kMenuVolumeDialog)}));
  bar.items.push_back(Command("選択肢まで進む", kMenuSkip));
  bar.items.push_back(Command("オートモード", kMenuAutoMode));
  bar.items.push_back(Submenu("ＣＤーDA", {Command("演奏ドライブ選択", kMenuCdDrive),
                                           Submenu("ＣＤ－ＤＡ再生", {Command("オン", kMenuCdOn, true),
                                                                      Command("オフ", kMenuCdOff)})}));
  bar.items.push_back(Command("バージョン情報", kMenuVersion));
  bar.items.push_back(Command("終了", kMenuEnd));
  return bar;
}

// 0 is free to mean "unknown" because the identifiers in the table start at 40001.
int32_t CustomMenuCommand(std::string_view keyword) {
  for (const Keyword& k : kKeywords)
    if (EqualsIgnoringAsciiCase(k.name, keyword)) return k.command;
  return 0;
}

// Items inserted one after another at the same depth end up in reverse order, since each goes to
// the front. A font submenu counts as a submenu too. With depth 2, the item lands in the first
// submenu of the bar's first submenu; if either is absent, the bar stays unchanged.
bool InsertMenuItem(MenuBar& bar, MenuItem item, int32_t depth) {
  std::vector<MenuItem>* target = &bar.items;
  for (int32_t level = 0; level < depth; ++level) {
    auto sub = std::find_if(target->begin(), target->end(),
                            [](const MenuItem& m) { return m.kind != MenuItemKind::Command; });
    if (sub == target->end()) return false;
    target = &sub->items;
  }
  target->insert(target->begin(), std::move(item));
  return true;
}

// Later items move up by one: deleting position 2 and then 3 removes what were items 2 and 4.
void DeleteTopLevelItem(MenuBar& bar, int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= bar.items.size()) return;
  bar.items.erase(bar.items.begin() + position);
}

void RemoveAutoModeItems(MenuBar& bar) {
  const size_t searched = std::min<size_t>(bar.items.size(), 10);
  for (size_t i = 0; i < searched; ++i) {
    const MenuItem& item = bar.items[i];
    if (item.kind == MenuItemKind::Command && item.command == kMenuAutoMode) {
      bar.items.erase(bar.items.begin() + static_cast<std::ptrdiff_t>(i));
      // The erase shifts the items and may leave fewer than `searched`, so the loop must not go
      // on.
      break;
    }
  }
  for (MenuItem& top : bar.items) {
    // Only direct children of top-level submenus are looked at; fewer than three means there is no
    // third item.
    if (top.kind == MenuItemKind::Command || top.items.size() < 3) continue;
    const MenuItem& third = top.items[2];
    if (third.kind == MenuItemKind::Command && third.command == kMenuVolumeDialog)
      top.items.erase(top.items.begin() + 2);
  }
}

const MenuItem* FindMenuCommand(const MenuBar& bar, int32_t command) { return Find(bar.items, command); }

void SetMenuCheck(MenuBar& bar, int32_t command, bool checked) { SetCheck(bar.items, command, checked); }

void ListFontFaces(MenuItem& fontMenu, const std::vector<std::string>& faces) {
  std::vector<MenuItem>& items = fontMenu.items;
  auto byDefault = std::find_if(items.begin(), items.end(), [](const MenuItem& m) {
    return m.kind == MenuItemKind::Command && m.command == kMenuDefaultFont;
  });
  // Collected apart and inserted in one go: this keeps the table order, and `byDefault` stays
  // valid until the insertion.
  std::vector<MenuItem> listed;
  listed.reserve(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    MenuItem face;
    face.text = faces[i];
    // Three faces get commands 0, 1 and 2, which HandleMenuCommand uses as indices into the same
    // table.
    face.command = static_cast<int32_t>(i);
    listed.push_back(std::move(face));
  }
  items.insert(byDefault, std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
}

void ListFontFacesInBar(MenuBar& bar, const std::vector<std::string>& faces) {
  ListFacesInFontMenus(bar.items, faces);
}
