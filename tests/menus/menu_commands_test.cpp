// The menu commands through the window procedure: the settings they change,
// the check marks the window gets, the boxes, full screen and the close
// confirmation, and the same commands from input files of headless runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/engine.h"
#include "core/main_loop.h"
#include "menus/font_faces.h"
#include "menus/menu_commands.h"
#include "menus/window_procedure.h"
#include "persist/env_data.h"
#include "tests/support/game_fixture.h"

namespace {

struct MenuHarness {
  HeadlessPlatform platform{HeadlessOptions{false, 60000, nullptr}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
  MenuHarness() {
    engine->platform.createWindow(640, 480);
    engine->window.created = true;
    engine->menu.fontFaces = {Sjis("等幅一"), Sjis("等幅二")};
    engine->menu.fontFacesListed = true;
    ListFontFacesInBar(engine->menuBar, engine->menu.fontFaces);
    AttachMenuBar(*engine);
  }
  void choose(int32_t command) { HandleWindowMessage(*engine, Message{MsgId::Command, 0, 0, command}); }
  // The check mark of the item as the window shows it.
  bool checked(int32_t command) const {
    const MenuItem* item = FindMenuCommand(platform.menuBar(), command);
    EXPECT_NE(item, nullptr) << command;
    return item && item->checked;
  }
};

// Each radio group: choosing an item checks it alone and sets the setting.
TEST(MenuCommands, RadioItemsCheckOneAndSetTheirSetting) {
  struct Case {
    int32_t command;
    std::vector<int32_t> group;
    std::function<bool(const Engine&)> set;
  };
  const std::vector<Case> cases = {
      {kMenuClickPage,
       {kMenuClickPage, kMenuClickDefault},
       [](const Engine& e) { return e.textSettings.pageMode; }},
      {kMenuClickDefault,
       {kMenuClickPage, kMenuClickDefault},
       [](const Engine& e) { return !e.textSettings.pageMode; }},
      {kMenuTextSlow,
       {kMenuTextSlow, kMenuTextNormal, kMenuTextFast},
       [](const Engine& e) { return e.textSettings.menuSpeed == 0; }},
      {kMenuTextFast,
       {kMenuTextSlow, kMenuTextNormal, kMenuTextFast},
       [](const Engine& e) { return e.textSettings.menuSpeed == 2; }},
      {kMenuTextNormal,
       {kMenuTextSlow, kMenuTextNormal, kMenuTextFast},
       [](const Engine& e) { return e.textSettings.menuSpeed == 1; }},
      {kMenuSoundOff,
       {kMenuSoundOn, kMenuSoundOff},
       [](const Engine& e) { return !e.soundSettings.soundOn; }},
      {kMenuSoundOn, {kMenuSoundOn, kMenuSoundOff}, [](const Engine& e) { return e.soundSettings.soundOn; }},
      {kMenuCdOff, {kMenuCdOn, kMenuCdOff}, [](const Engine& e) { return !e.soundSettings.cdOn; }},
      {kMenuCdOn, {kMenuCdOn, kMenuCdOff}, [](const Engine& e) { return e.soundSettings.cdOn; }},
  };
  MenuHarness h; // one engine: each case starts from the state the one before left
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    h.choose(c.command);
    EXPECT_TRUE(c.set(*h.engine));
    for (int32_t other : c.group)
      EXPECT_EQ(h.checked(other), other == c.command) << other;
  }
  // The read-mark items are offered only by a game's own bar.
  MenuHarness custom;
  MenuItem off;
  off.command = kMenuKidokuOff;
  MenuItem on;
  on.command = kMenuKidokuOn;
  on.checked = true;
  custom.engine->menuBar.items = {on, off};
  custom.choose(kMenuKidokuOff);
  EXPECT_FALSE(custom.engine->readMarks.skipStopsAtUnread);
  EXPECT_TRUE(custom.checked(kMenuKidokuOff));
  EXPECT_FALSE(custom.checked(kMenuKidokuOn));
  custom.choose(kMenuKidokuOn);
  EXPECT_TRUE(custom.engine->readMarks.skipStopsAtUnread);
  EXPECT_TRUE(custom.checked(kMenuKidokuOn));
}

TEST(MenuCommands, FontItemsChooseTheUserFont) {
  MenuHarness h;
  h.engine->fonts.defaultFont = Sjis("ＭＳ 明朝");
  // The faces stand before "デフォルト" in the font menu, numbered from 0.
  const MenuItem& fonts = h.platform.menuBar().items.at(1);
  ASSERT_EQ(fonts.items.size(), 3u);
  EXPECT_EQ(fonts.items[0].command, 0);
  EXPECT_EQ(fonts.items[1].command, 1);
  EXPECT_EQ(fonts.items[2].command, kMenuDefaultFont);
  h.choose(1);
  EXPECT_EQ(Utf8(h.engine->fonts.userFont), "等幅二");
  EXPECT_TRUE(h.checked(1));
  EXPECT_FALSE(h.checked(kMenuDefaultFont));
  h.choose(0);
  EXPECT_EQ(Utf8(h.engine->fonts.userFont), "等幅一");
  EXPECT_TRUE(h.checked(0));
  EXPECT_FALSE(h.checked(1));
  h.choose(kMenuDefaultFont);
  EXPECT_EQ(Utf8(h.engine->fonts.userFont), "ＭＳ 明朝");
  EXPECT_TRUE(h.checked(kMenuDefaultFont));
  EXPECT_FALSE(h.checked(0));
  // A number past the table is no font.
  h.choose(2);
  EXPECT_EQ(Utf8(h.engine->fonts.userFont), "ＭＳ 明朝");
  EXPECT_EQ(h.engine->menu.currentFontItem, kMenuDefaultFont);
}

TEST(MenuCommands, SkipStartsOnlyAtReadTextWhileSkippingStopsThere) {
  struct Case {
    bool stopsAtUnread;
    bool haveMarks;
    int32_t cursor;
    bool skips;
  };
  const Case cases[] = {
      {true, true, 9, true},   // bit 9 is set
      {true, true, 10, false}, // bit 10 is clear
      {true, true, 64, false}, // beyond the marks
      {false, true, 10, true}, // the player lets skipping run over unread text
      {true, false, 10, true}, // no read marks at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    MenuHarness h;
    h.engine->readMarks.skipStopsAtUnread = c.stopsAtUnread;
    if (c.haveMarks) h.engine->readMarks.bits = {0xFF, 0x02};
    h.engine->script.cursor = c.cursor;
    h.choose(kMenuSkip);
    EXPECT_EQ(h.engine->modes.skipMode, c.skips);
  }
}

TEST(MenuCommands, AutoModeVersionBoxAndEnd) {
  MenuHarness h;
  h.choose(kMenuAutoMode);
  EXPECT_TRUE(h.engine->modes.autoMode);
  h.engine->menu.versionText1 = "Game 1.0";
  h.engine->menu.versionText2 = Sjis("作者");
  h.choose(kMenuVersion);
  ASSERT_EQ(h.platform.boxes().size(), 1u);
  EXPECT_EQ(Utf8(h.platform.boxes()[0].caption), "バージョン情報");
  EXPECT_EQ(Utf8(h.platform.boxes()[0].text), "Game 1.0\n作者");
  // "終了" asks the window to close, which then asks the player.
  h.choose(kMenuEnd);
  Message m;
  ASSERT_TRUE(h.engine->messages.take(m));
  EXPECT_EQ(m.id, MsgId::Close);
}

TEST(MenuCommands, ResetAsksAndRequestsAResetOnYes) {
  for (const char* answer : {"yes", "no"}) {
    SCOPED_TRACE(answer);
    MenuHarness h;
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(std::string("0 answer ") + answer + "\n", events, error)) << error;
    h.platform.setInput(events);
    h.choose(kMenuReset);
    ASSERT_EQ(h.platform.boxes().size(), 1u);
    EXPECT_EQ(Utf8(h.platform.boxes()[0].caption), "リセット確認");
    EXPECT_EQ(Utf8(h.platform.boxes()[0].text), "リセットしますか？");
    EXPECT_EQ(h.engine->life.menuResetRequest, std::string(answer) == "yes" ? 1 : 0);
  }
}

TEST(MenuCommands, FullScreenAndBack) {
  MenuHarness h;
  Engine& e = *h.engine;
  h.choose(kMenuFullScreen);
  EXPECT_EQ(e.window.displayMode, 1);
  EXPECT_TRUE(h.platform.fullScreen());
  EXPECT_TRUE(h.checked(kMenuFullScreen));
  EXPECT_FALSE(h.checked(kMenuWindowed));
  // The bar goes; the mouse move posted as if at the top brings it back until the pointer goes down.
  Message m;
  ASSERT_TRUE(e.messages.take(m));
  EXPECT_EQ(m.id, MsgId::MouseMove);
  EXPECT_EQ(m.y, 1);
  EXPECT_FALSE(h.platform.menuBarShown());
  HandleWindowMessage(e, m);
  EXPECT_TRUE(h.platform.menuBarShown());
  HandleWindowMessage(e, Message{MsgId::MouseMove, 100, 19, 0});
  EXPECT_TRUE(h.platform.menuBarShown());
  HandleWindowMessage(e, Message{MsgId::MouseMove, 100, 20, 0});
  EXPECT_FALSE(h.platform.menuBarShown());
  HandleWindowMessage(e, Message{MsgId::MouseMove, 100, 0, 0});
  EXPECT_TRUE(h.platform.menuBarShown());
  HandleWindowMessage(e, Message{MsgId::MouseMove, 100, 300, 0});
  // Back to the window: the bar stays whatever the pointer does.
  h.choose(kMenuWindowed);
  EXPECT_EQ(e.window.displayMode, 0);
  EXPECT_FALSE(h.platform.fullScreen());
  EXPECT_TRUE(h.platform.menuBarShown());
  EXPECT_TRUE(h.checked(kMenuWindowed));
  EXPECT_FALSE(h.checked(kMenuFullScreen));
  HandleWindowMessage(e, Message{MsgId::MouseMove, 100, 300, 0});
  EXPECT_TRUE(h.platform.menuBarShown());
}

TEST(MenuCommands, AFailedScreenChangeLeavesTheModeAsItWas) {
  MenuHarness h;
  Engine& e = *h.engine;
  h.platform.failFullScreenChanges(1);
  h.choose(kMenuFullScreen);
  EXPECT_EQ(e.window.displayMode, 0);
  EXPECT_FALSE(h.platform.fullScreen());
  h.choose(kMenuFullScreen);
  ASSERT_EQ(e.window.displayMode, 1);
  // Going back is tried ten times; nine failures still get there.
  h.platform.failFullScreenChanges(9);
  h.choose(kMenuWindowed);
  EXPECT_EQ(e.window.displayMode, 0);
  h.choose(kMenuFullScreen);
  h.platform.failFullScreenChanges(10);
  h.choose(kMenuWindowed);
  EXPECT_EQ(e.window.displayMode, 1);
  EXPECT_TRUE(h.platform.fullScreen());
}

TEST(MenuCommands, CloseAsksAndNoCarriesOn) {
  for (const char* answer : {"yes", "no"}) {
    SCOPED_TRACE(answer);
    MenuHarness h;
    Engine& e = *h.engine;
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(std::string("0 answer ") + answer + "\n", events, error)) << error;
    h.platform.setInput(events);
    e.window.timerRunning = true;
    e.modes.autoMode = true;
    HandleWindowMessage(e, Message{MsgId::Close});
    ASSERT_EQ(h.platform.boxes().size(), 1u);
    EXPECT_EQ(Utf8(h.platform.boxes()[0].caption), "終了確認");
    EXPECT_EQ(Utf8(h.platform.boxes()[0].text), "終了しますか？");
    const bool yes = std::string(answer) == "yes";
    EXPECT_EQ(e.window.destroyed, yes);
    EXPECT_EQ(e.window.timerRunning, !yes);
    EXPECT_EQ(e.modes.autoMode, !yes);
    EXPECT_EQ(e.window.endReason, yes ? EndReason::Closed : EndReason::None);
  }
}

// menu_click_page and its siblings choose the item through the window's queue.
TEST(MenuCommands, ScriptCommandsChooseMenuItems) {
  GameFolder game;
  game.script(
      "*define\nmode_ext\ngame\n*start\nmenu_click_page\nmov %1,0\nmenu_automode\nmenu_full\nmenu_window\n"
      "menu_full\nmenu_click_def\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  const Engine& e = *run.engine;
  EXPECT_FALSE(e.textSettings.pageMode);
  EXPECT_TRUE(e.modes.autoMode);
  EXPECT_EQ(e.window.displayMode, 1);
  EXPECT_TRUE(run.platform->fullScreen());
  EXPECT_TRUE(FindMenuCommand(run.platform->menuBar(), kMenuClickDefault)->checked);
  EXPECT_FALSE(FindMenuCommand(run.platform->menuBar(), kMenuClickPage)->checked);
}

// Under autoclick the page item changes nothing; the default item still does.
TEST(MenuCommands, ThePageItemIsRefusedUnderAutoclick) {
  {
    GameFolder game;
    game.script("*define\ngame\n*start\nautoclick 100\nmenu_click_page\nmov %1,0\nend\n");
    InProcessRun refused = RunInProcess(game);
    EXPECT_EQ(refused.reason, EndReason::End);
    EXPECT_FALSE(refused.engine->textSettings.pageMode);
    EXPECT_TRUE(FindMenuCommand(refused.platform->menuBar(), kMenuClickDefault)->checked);
    EXPECT_FALSE(FindMenuCommand(refused.platform->menuBar(), kMenuClickPage)->checked);
  }
  GameFolder game;
  game.script("*define\ngame\n*start\nautoclick 100\nmenu_click_page\nmov %1,0\nautoclick 0\n"
              "menu_click_page\nmov %2,0\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.engine->textSettings.pageMode) << "taken once autoclick is off";
}

// The input file's menu events go through the same queue as the bar's clicks.
TEST(MenuCommands, MenuEventsOfTheInputFile) {
  GameFolder game;
  game.script("*define\ngame\n*start\nbg #000000,10,5000\nend\n");
  InProcessRun run = RunInProcess(game, "600 menu 40007\n700 menu 40016\n800 menu 40018\n900 menu 40002\n");
  EXPECT_EQ(run.reason, EndReason::End);
  const Engine& e = *run.engine;
  EXPECT_TRUE(e.textSettings.pageMode);
  EXPECT_EQ(e.textSettings.menuSpeed, 2);
  EXPECT_FALSE(e.soundSettings.soundOn);
  EXPECT_EQ(e.window.displayMode, 1);
  const MenuBar& shown = run.platform->menuBar();
  for (int32_t on : {kMenuClickPage, kMenuTextFast, kMenuSoundOff, kMenuFullScreen})
    EXPECT_TRUE(FindMenuCommand(shown, on)->checked) << on;
  for (int32_t off : {kMenuClickDefault, kMenuTextNormal, kMenuSoundOn, kMenuWindowed})
    EXPECT_FALSE(FindMenuCommand(shown, off)->checked) << off;
}

// The run's bar: the built-in one with the installed faces, and a game's own
// bar gets its check marks from the commands `game` posts.
TEST(MenuCommands, TheWindowGetsTheRunsBar) {
  {
    // Each run holds the one-instance lock while its engine lives.
    GameFolder builtIn;
    builtIn.script("*define\ngame\n*start\nend\n");
    InProcessRun plain = RunInProcess(builtIn);
    const MenuBar& bar = plain.platform->menuBar();
    ASSERT_EQ(bar.items.size(), 9u); // without auto mode
    EXPECT_EQ(Utf8(bar.items[1].text), "フォント");
    EXPECT_EQ(bar.items[1].items.size(), plain.engine->menu.fontFaces.size() + 1);
    EXPECT_EQ(FindMenuCommand(bar, kMenuVolumeDialog), nullptr);
  }

  GameFolder custom;
  custom.script("*define\nresetmenu\ninsertmenu \"普通\",textmiddle\ninsertmenu \"高速\",textfast\n"
                "insertmenu \"フォント\",font\ngame\n*start\nend\n");
  InProcessRun own = RunInProcess(custom);
  ASSERT_EQ(own.reason, EndReason::End) << (own.boxes().empty() ? "" : own.boxes()[0].second);
  const MenuBar& ownBar = own.platform->menuBar();
  ASSERT_EQ(ownBar.items.size(), 3u);
  EXPECT_EQ(Utf8(ownBar.items[0].text), "フォント");
  EXPECT_EQ(ownBar.items[0].items.size(), own.engine->menu.fontFaces.size() + 1);
  EXPECT_TRUE(ownBar.items[0].items.back().checked);
  EXPECT_EQ(Utf8(ownBar.items[1].text), "高速");
  EXPECT_FALSE(ownBar.items[1].checked);
  EXPECT_TRUE(ownBar.items[2].checked); // the normal speed, the setting at start
}

} // namespace

namespace {

// The font menu offers the fixed-pitch Japanese faces (IPA Gothic is one the
// engine depends on), not the proportional ones.
TEST(FontFaces, FixedPitchJapaneseFacesOnly) {
  const std::vector<std::string> faces = FixedPitchJapaneseFaces();
  std::vector<std::string> names;
  for (const std::string& face : faces)
    names.push_back(Utf8(face));
  EXPECT_NE(std::find(names.begin(), names.end(), "IPAゴシック"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "IPA Pゴシック"), names.end());
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
}

// Listing the faces costs much of a start: a headless run lists them only
// when a font item is chosen or the player's settings name a face; a window
// that draws the bar lists them at once.
class BarDrawingPlatform : public HeadlessPlatform {
public:
  using HeadlessPlatform::HeadlessPlatform;
  bool drawsMenuBar() override { return true; }
};

size_t FontItems(const MenuBar& bar) {
  for (const MenuItem& item : bar.items)
    if (item.kind == MenuItemKind::FontSubmenu) return item.items.size();
  return 0;
}

TEST(FontFaces, ListedWhenTheBarIsDrawnOrAFaceIsChosen) {
  const std::vector<std::string> faces = FixedPitchJapaneseFaces();
  ASSERT_FALSE(faces.empty());
  GameFolder game;
  game.script("*define\ngame\n*start\nwait 1000\nend\n");
  {
    InProcessRun run = RunInProcess(game);
    ASSERT_EQ(run.reason, EndReason::End);
    EXPECT_FALSE(run.engine->menu.fontFacesListed);
    EXPECT_EQ(FontItems(run.platform->menuBar()), 1u); // "デフォルト" alone
  }
  {
    InProcessRun run = RunInProcess(game, "500 menu 0\n");
    ASSERT_EQ(run.reason, EndReason::End);
    EXPECT_EQ(run.engine->menu.fontFaces, faces);
    EXPECT_EQ(run.engine->fonts.userFont, faces[0]);
    EXPECT_EQ(FontItems(run.platform->menuBar()), faces.size() + 1);
    EXPECT_TRUE(FindMenuCommand(run.platform->menuBar(), 0)->checked);
  }
  {
    BarDrawingPlatform platform(HeadlessOptions{false, 60000, nullptr});
    auto engine = std::make_unique<Engine>(platform);
    engine->life.gameFolder = game.path();
    ASSERT_EQ(RunEngine(*engine), EndReason::End);
    EXPECT_EQ(engine->menu.fontFaces, faces);
    EXPECT_EQ(FontItems(platform.menuBar()), faces.size() + 1);
  }
}

// A face the player chose in an earlier run comes back with its menu item checked.
TEST(FontFaces, AStoredFaceIsFoundInTheListMadeForIt) {
  const std::vector<std::string> faces = FixedPitchJapaneseFaces();
  ASSERT_FALSE(faces.empty());
  GameFolder game;
  EnvData stored;
  stored.font = faces.back();
  game.write("envdata", EnvDataImage(stored));
  game.script("*define\ngame\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  ASSERT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->fonts.userFont, faces.back());
  EXPECT_EQ(run.engine->menu.currentFontItem, int32_t(faces.size() - 1));
  EXPECT_TRUE(FindMenuCommand(run.platform->menuBar(), int32_t(faces.size() - 1))->checked);
}

} // namespace
