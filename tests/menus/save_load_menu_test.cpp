// The slot list of the system menu: the text of each line (label, full-width
// number, date or dashes), the label a choice hands back, slot counts outside
// 1-20, and the layout limits of the menus (advance, item count), with the
// errors of the menu commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/engine.h"
#include "menus/save_load_menu.h"
#include "menus/system_menu.h"
#include "platform/encoding.h"
#include "platform/headless/input_script.h"
#include "tests/core/script_run.h"
#include "tests/graphics/screen_script.h"

namespace {

// Sets the file's modification time to 09:05 on 3 March (local time).
void MakeSavedAtNineOhFive(const std::string& path) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 3;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_isdst = -1;
  const time_t t = mktime(&local);
  const timeval times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

TEST(SlotList, LineTextsWithNumbersDatesAndDashes) {
  GameFolder game;
  for (const char* name : {"save1.dat", "save10.dat"}) {
    game.write(name, "x");
    MakeSavedAtNineOhFive(game.path() + name);
  }
  ASSERT_EQ(mkdir((game.path() + "save3.dat").c_str(), 0700), 0) << "a folder is no save file";
  FolderEngine f(game);
  struct Case {
    int32_t slots, index;
    const char* text;
    bool hasFile;
  };
  const Case cases[] = {
      {9, 0, "しおり１　　３月　３日　９時０５分", true},
      {9, 1, "しおり２　－－－－－－－－－－－－", false},
      {9, 2, "しおり３　－－－－－－－－－－－－", false},
      {12, 0, "しおり　１　　３月　３日　９時０５分", true},
      {12, 8, "しおり　９　－－－－－－－－－－－－", false},
      {12, 9, "しおり１０　　３月　３日　９時０５分", true},
      {20, 19, "しおり２０　－－－－－－－－－－－－", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SlotLine line = BuildSlotLine(*f.engine, c.index, c.slots);
    EXPECT_EQ(Utf8(line.text), c.text);
    EXPECT_EQ(line.hasFile, c.hasFile);
  }
}

TEST(SlotList, ShownSlotsAreLimitedToTheNumberedOnes) {
  const std::pair<int32_t, int32_t> cases[] = {{9, 9},     {1, 1}, {20, 20}, {21, 20},
                                               {1000, 20}, {0, 1}, {-5, 1}};
  for (const auto& [count, shown] : cases)
    EXPECT_EQ(ListedSlotCount(count), shown) << count;
}

// The list on a 640 x 480 screen driven by clicks: the slot chosen and the label handed back.
TEST(SlotList, ChoiceReturnsTheSlotAndItsLabel) {
  struct Case {
    int32_t slots;
    int mode;
    std::string input;
    int slot;
    const char* label;
  };
  const std::vector<Case> cases = {
      // 9 slots: lines from y 156, 28 apart.
      {9, kSaveMode, "wait click 320 166\n", 0, "しおり１"},
      {9, kSaveMode, "wait click 320 390\n", 8, "しおり９"},
      // 12 slots: lines from y 100.
      {12, kSaveMode, "wait click 320 362\n", 9, "しおり１０"},
      {12, kSaveMode, "wait click 320 110\n", 0, "しおり　１"},
      // An empty slot in the load list stays open; a right click anywhere cancels.
      {12, kLoadMode, "wait click 320 110\n+20 rclick 320 110\n", -1, ""},
      {9, kSaveMode, "wait move 320 166\n+20 rclick 0 0\n", -1, ""},
      // Outside the lines nothing is chosen.
      {9, kSaveMode, "wait click 320 150\n+20 click 20 166\n+20 rclick 0 0\n", -1, ""},
      // More slots than the numbers: the first 20, as far as they fit on the screen (line 16 at 449-476).
      {25, kSaveMode, "wait click 320 460\n", 16, "しおり１７"},
      {0, kSaveMode, "wait click 320 280\n", 0, "しおり１"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slots) + ": " + c.input);
    GameFolder game;
    ScreenScript s("end\n", 640, 480, game.path());
    s.e().fonts.userFont = s.e().fonts.currentFont = Sjis("ＭＳ ゴシック");
    s.e().saveMenuSettings.slotCount = c.slots;
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.input, events, error)) << error;
    s.platform.setInput(std::move(events));
    std::string label = "unchanged";
    EXPECT_EQ(ShowSaveLoadMenu(s.e(), c.mode, label), c.slot);
    if (c.slot >= 0) {
      EXPECT_EQ(Utf8(label), c.label);
    }
    EXPECT_EQ(s.e().saveMenuSettings.slotCount, c.slots) << "the setting is kept as given";
  }
}

TEST(MenuLayout, AdvanceBelowOnePixelAndTooManyItems) {
  struct AdvanceCase {
    const char* command;
    int32_t glyphW, glyphH, pitchX, pitchY;
  };
  const AdvanceCase advances[] = {
      {"menusetwindow 20,22,2,4,0,0", 20, 22, 22, 26},
      {"menusetwindow 20,22,-20,-30,0,0", 20, 22, 20, 22},
      {"menusetwindow 0,-3,0,0,1,1", 26, 26, 26, 26},
      {"menusetwindow 20,22,-19,-21,0,0", 20, 22, 1, 1},
  };
  for (const AdvanceCase& c : advances) {
    ScriptHarness h(std::string(c.command) + "\nend\n");
    RunStatements(h, RunMode::Define);
    const SystemMenuSettings& m = h.engine->systemMenuSettings;
    EXPECT_EQ(m.glyphWidth, c.glyphW) << c.command;
    EXPECT_EQ(m.glyphHeight, c.glyphH) << c.command;
    EXPECT_EQ(m.pitchX, c.pitchX) << c.command;
    EXPECT_EQ(m.pitchY, c.pitchY) << c.command;
  }

  // The menu's lines fit on a 480-pixel screen, centred as ChoiceWait lays them out.
  struct FitCase {
    size_t items;
    int32_t pitchY;
    int shown;
  };
  const FitCase fits[] = {{4, 28, 4}, {16, 28, 16}, {17, 28, 16}, {50, 28, 16}, {5, 100, 4}, {3, 1000, 1}};
  for (const FitCase& c : fits) {
    ScriptHarness h("end\n");
    h.engine->systemMenuSettings.items.resize(c.items);
    h.engine->systemMenuSettings.pitchY = c.pitchY;
    EXPECT_EQ(SystemMenuItemsShown(*h.engine), c.shown) << c.items << " items, pitch " << c.pitchY;
  }
}

TEST(SystemMenuErrors, MessagesAndCaptions) {
  std::string items;
  for (int i = 0; i < 51; ++i)
    items += std::string(i ? "," : "") + "\"a\",save";
  ExpectScriptErrors(
      {
          {"rmenu \"a\",save,\"b\",quit\n", "エラー", "rmenu命令へのパラメータが間違っています。"},
          {"rmenu " + items + "\n", "エラー", "rmenu命令の項目が多すぎます。"},
          {"menuselectcolor #ffffff,aaaaaa,#555599\n", "エラー", "menuselectcolorのパラメータが違います。"},
          {"lookbackcolor 255\n", "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。"},
      },
      true, [](ScriptHarness& h) { RunStatements(h, RunMode::Define); });
  ExpectScriptErrors(
      {{"systemcall quit\n", "エラー", "systemcall命令へのパラメータが間違っています。"},
       {"systemcall \"lookback3\"\n", "エラー", "systemcall命令へのパラメータが間違っています。"}},
      true, [](ScriptHarness& h) { RunStatements(h); });

  // The right-click routine with a full call stack.
  ScriptHarness h("*rc\nreturn\n");
  h.engine->systemMenuSettings.rightClickMode = kRightClickSubroutine;
  h.engine->control.rightGosubLabel = "rc";
  h.engine->callStack.depth = kCallStackSize;
  const ScriptError e = h.expectError([&] { SystemMenu(*h.engine, kSystemMenuRightClick); });
  EXPECT_EQ(Utf8(e.caption), "スタックエラー");
  EXPECT_EQ(ErrorText(e), Sjis("rgosub処理のせいでスタックが溢れました。"));
  EXPECT_FALSE(h.engine->systemMenu.active) << "the menu is free again after the error";
}

} // namespace
