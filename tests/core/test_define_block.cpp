// The define block's setting commands: what each one reads and where it keeps
// the setting, their errors, and what a full restart restores.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "core/main_loop.h"
#include "persist/read_marks.h"
#include "tests/support/game_fixture.h"

namespace {

// The newline after defineLines closes the last statement's line before `game`. This matters for a
// command such as rmenu, whose list runs to the end of its line. An empty string leaves a blank
// line in the block, so a case may ask for a define block without settings.
std::string Script(const std::string& defineLines) {
  return "*define\n" + defineLines + "\ngame\n*start\nend\n";
}

// Runs a define block made of the given lines followed by `game`.
std::unique_ptr<ScriptHarness> RunDefine(const std::string& defineLines) {
  // The harness is returned after the run so that the test can inspect the engine it owns. A test
  // that must change the engine before the define block runs cannot use this helper and builds its
  // own ScriptHarness from Script().
  auto harness = std::make_unique<ScriptHarness>(Script(defineLines));
  RunInterpreter(*harness->engine, RunMode::Define);
  return harness;
}

// A message with no newline comes back whole, because find then gives npos and substr takes the
// rest of the text.
std::string FirstLine(const std::string& cp932) {
  const std::string text = Utf8(cp932);
  return text.substr(0, text.find('\n'));
}

// Caption and first message line of the error the define block ends with.
std::pair<std::string, std::string> DefineError(const std::string& defineLines) {
  // The interpreter runs inside the lambda so that expectError can catch the failure and hand it
  // back. Caption and message are converted to UTF-8 here, which lets the tests compare them with
  // literals from this source file.
  ScriptHarness harness(Script(defineLines));
  const ScriptError error = harness.expectError([&] { RunInterpreter(*harness.engine, RunMode::Define); });
  return {Utf8(error.caption), FirstLine(error.message)};
}

// The separator goes between pieces and not after the last one: Repeat("a", 3, ",") gives "a,a,a".
// Zero times gives an empty string. The limit tests use it to build lists of exactly 50 and 51
// entries.
std::string Repeat(const std::string& piece, int times, const std::string& separator) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? separator : "") + piece;
  return out;
}

// One row of a table test: the define lines to run, and a check that gets the engine as const, so
// it can look at the result but not alter it.
struct StoreCase {
  std::string snippet;
  std::function<void(const Engine&)> check;
};

// Each case gets its own harness, so a setting stored by one row cannot make a later row pass. The
// trace adds the snippet to a failure report, since the checks themselves share this one loop.
void RunStoreCases(const std::vector<StoreCase>& cases) {
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.snippet);
    auto harness = RunDefine(c.snippet);
    // Shows that the block ran through to its end before any setting is looked at. A failed ASSERT
    // returns from this function, so the remaining rows of the table are then not run.
    ASSERT_EQ(harness->engine->life.defineEnded, 1);
    c.check(*harness->engine);
  }
}

// Each of these words takes no parameter. Most of the flags are shown to start out false by
// GameAloneStartsWithEveryDefault, which is what gives the checks for true here their meaning.
// mode_ext and automode set the same flag.
TEST(DefineSettings, SwitchesAreStored) {
  RunStoreCases({
      {"noloaderror", [](const Engine& e) { EXPECT_TRUE(e.pictureLoadSettings.noLoadError); }},
      {"jpegmode", [](const Engine& e) { EXPECT_TRUE(e.pictureLoadSettings.jpegMode); }},
      {"mode_wave_demo", [](const Engine& e) { EXPECT_TRUE(e.soundSettings.soundInSkip); }},
      {"usewheel", [](const Engine& e) { EXPECT_TRUE(e.buttonSettings.useWheel); }},
      {"nodv", [](const Engine& e) { EXPECT_TRUE(e.soundSettings.quietMissingVoices); }},
      {"linepage", [](const Engine& e) { EXPECT_TRUE(e.textDisplay.linePage); }},
      {"windowback", [](const Engine& e) { EXPECT_TRUE(e.textWindow.windowBack); }},
      {"dsound", [](const Engine& e) { EXPECT_TRUE(e.soundSettings.startDevicesEarly); }},
      {"mode_saya", [](const Engine& e) { EXPECT_TRUE(e.scene.modeSaya); }},
      {"btnnowindowerase", [](const Engine& e) { EXPECT_TRUE(e.buttonSettings.keepWindow); }},
      {"filelog", [](const Engine& e) { EXPECT_TRUE(e.logs.fileLogOn); }},
      {"labellog", [](const Engine& e) { EXPECT_TRUE(e.logs.labelLogOn); }},
      {"globalon", [](const Engine& e) { EXPECT_TRUE(e.persistenceSettings.globalsEnabled); }},
      {"effectcut", [](const Engine& e) { EXPECT_TRUE(e.effectSettings.cutWhenSkipping); }},
      {"mode_ext", [](const Engine& e) { EXPECT_TRUE(e.menu.autoModeEnabled); }},
      {"automode", [](const Engine& e) { EXPECT_TRUE(e.menu.autoModeEnabled); }},
      {"rlookback",
       [](const Engine& e) { EXPECT_EQ(e.systemMenuSettings.rightClickMode, kRightClickLookback); }},
      {"roff", [](const Engine& e) { EXPECT_EQ(e.systemMenuSettings.rightClickMode, kRightClickOff); }},
      // Commands are case-insensitive and may share a line.
      {"JPEGMODE:NoDv",
       [](const Engine& e) {
         // Both flags are needed: the colon ends the first statement, and the second must still
         // run on the same line.
         EXPECT_TRUE(e.pictureLoadSettings.jpegMode && e.soundSettings.quietMissingVoices);
       }},
  });
}

// The volume commands store 100 minus the given number, so 30 is kept as 70, 0 as 100 and 100 as
// 0. linkcolor packs its channels as 0xRRGGBB: 300,-5,64 becomes 255, 0 and 64, that is 0xFF0040.
// A negative automode_time and a savenumber of 0 are accepted as they are. The plug-in text is
// stored in lower case.
TEST(DefineSettings, NumbersAndTextsAreStored) {
  RunStoreCases({
      {"savenumber 12", [](const Engine& e) { EXPECT_EQ(e.saveMenuSettings.slotCount, 12); }},
      {"savenumber 0", [](const Engine& e) { EXPECT_EQ(e.saveMenuSettings.slotCount, 0); }},
      {"savename \"記録\", \"読込\" ,\"栞\"",
       [](const Engine& e) {
         // The blanks around the commas in the snippet do not become part of the texts. The engine
         // keeps its strings in CP932, hence the conversion before comparing.
         EXPECT_EQ(Utf8(e.saveMenuSettings.saveTitle), "記録");
         EXPECT_EQ(Utf8(e.saveMenuSettings.loadTitle), "読込");
         EXPECT_EQ(Utf8(e.saveMenuSettings.slotLabel), "栞");
       }},
      {"defvoicevol 30", [](const Engine& e) { EXPECT_EQ(e.volumes.voice, 70); }},
      {"defsevol 0", [](const Engine& e) { EXPECT_EQ(e.volumes.se, 100); }},
      {"defmp3vol 100", [](const Engine& e) { EXPECT_EQ(e.volumes.bgm, 0); }},
      {"automode_time -50", [](const Engine& e) { EXPECT_EQ(e.textSettings.autoModeTime, -50); }},
      {"defaultspeed 80, 20,5",
       [](const Engine& e) {
         // The three speeds are kept in the order written and take the place of the defaults 40,
         // 10 and 0.
         EXPECT_EQ(e.textSettings.menuSpeeds, (std::array<int32_t, 3>{80, 20, 5}));
       }},
      {"clickstr \"。」\",2",
       [](const Engine& e) {
         EXPECT_EQ(Utf8(e.textSettings.clickString), "。」");
         EXPECT_EQ(e.textSettings.clickStringLines, 2);
       }},
      {"clickvoice \"click.wav\",\"page.wav\"",
       [](const Engine& e) {
         // Plain ASCII names have the same bytes in CP932 and UTF-8, so they are compared without
         // conversion.
         EXPECT_EQ(e.textSettings.clickVoice, "click.wav");
         EXPECT_EQ(e.textSettings.pageVoice, "page.wav");
       }},
      {"effectblank 0", [](const Engine& e) { EXPECT_EQ(e.effectSettings.pauseMs, 0); }},
      {"bgalia 10,20,300,200",
       [](const Engine& e) {
         // isSet() is false until bgalia has run, so the engine can tell a given area from none.
         // The parameters are read as x, y, width, height.
         const BackgroundWindow& b = e.scene.backgroundWindow;
         EXPECT_TRUE(b.isSet());
         EXPECT_EQ(std::vector<int32_t>({b.x, b.y, b.width, b.height}),
                   std::vector<int32_t>({10, 20, 300, 200}));
       }},
      {"mp3fadeout 2000", [](const Engine& e) { EXPECT_EQ(e.music.mp3FadeTime, 2000); }},
      {"cdfadeout 1000", [](const Engine& e) { EXPECT_EQ(e.music.cdFadeTime, 1000); }},
      {"humanz 0", [](const Engine& e) { EXPECT_EQ(e.scene.humanZ, 0); }},
      {"humanz 255", [](const Engine& e) { EXPECT_EQ(e.scene.humanZ, 255); }},
      {"underline 400", [](const Engine& e) { EXPECT_EQ(e.standingLayout.baseline, 400); }},
      {"defaultfont \"ＭＳ 明朝\"",
       [](const Engine& e) {
         // Without this command the player's and the current font end up as ＭＳ ゴシック, as
         // GameAloneStartsWithEveryDefault shows.
         EXPECT_EQ(Utf8(e.fonts.defaultFont), "ＭＳ 明朝");
         // `game` hands the default font to the player's and the current font.
         EXPECT_EQ(Utf8(e.fonts.userFont), "ＭＳ 明朝");
         EXPECT_EQ(Utf8(e.fonts.currentFont), "ＭＳ 明朝");
       }},
      {"linkcolor 1,2,3", [](const Engine& e) { EXPECT_EQ(e.textSettings.linkColour, 0x010203); }},
      // Channels outside 0-255 are kept within it.
      {"linkcolor 300,-5,64", [](const Engine& e) { EXPECT_EQ(e.textSettings.linkColour, 0xFF0040); }},
      {"selectcolor #FF0000, #00ff00",
       [](const Engine& e) {
         // The first colour is the highlighted one and the second the normal one. Hex digits are
         // taken in upper or lower case.
         EXPECT_EQ(e.choiceSettings.highlightColour, 0xFF0000);
         EXPECT_EQ(e.choiceSettings.normalColour, 0x00FF00);
       }},
      {"selectvoice \"1.wav\",\"\",\"3.wav\"",
       [](const Engine& e) {
         EXPECT_EQ(e.choiceSettings.voices, (std::array<std::string, 3>{"1.wav", "", "3.wav"}));
       }},
      {"versionstr \"Game 1.0\",\"by us\"",
       [](const Engine& e) {
         EXPECT_EQ(e.menu.versionText1, "Game 1.0");
         EXPECT_EQ(e.menu.versionText2, "by us");
       }},
      {"soundpressplgin \"NBKE.DLL|NBZ\"",
       [](const Engine& e) { EXPECT_EQ(e.soundSettings.plugins, std::vector<std::string>{"nbke.dll|nbz"}); }},
  });
}

// The first number picks the table entry and the second the type, and the type decides how many
// parameters follow: none for type 1, a duration for types 2 and 10, a duration and a picture for
// types 15 and 18. Reading one parameter too many or too few would break the statement that comes
// after.
TEST(DefineSettings, EffectsReadTheirParametersByType) {
  RunStoreCases({
      {"effect 2,10,500",
       [](const Engine& e) {
         const EffectEntry& x = e.effects.entries[2];
         EXPECT_EQ(x.type, 10);
         EXPECT_EQ(x.duration, 500);
         EXPECT_EQ(x.mask, "");
       }},
      // The cut takes no duration: the statement after it is read normally.
      {"effect 3,1:savenumber 4",
       [](const Engine& e) {
         // The slot count is 9 by default, so a 4 can come only from the savenumber after the
         // colon. That shows the effect command stopped reading right after its type.
         EXPECT_EQ(e.effects.entries[3].type, 1);
         EXPECT_EQ(e.effects.entries[3].duration, 0);
         EXPECT_EQ(e.saveMenuSettings.slotCount, 4);
       }},
      // Only the mask effects read a picture; others end after the duration.
      {"effect 4,15,800,\"mask.bmp\"",
       [](const Engine& e) {
         EXPECT_EQ(e.effects.entries[4].type, 15);
         EXPECT_EQ(e.effects.entries[4].duration, 800);
         EXPECT_EQ(e.effects.entries[4].mask, "mask.bmp");
       }},
      {"effect 5,18,300,\":c;m2.bmp\"",
       [](const Engine& e) { EXPECT_EQ(e.effects.entries[5].mask, ":c;m2.bmp"); }},
      {"effect 6,2,100:savenumber 5",
       [](const Engine& e) {
         // Again the slot count proves where the command stopped: type 2 takes its duration of 100
         // and leaves the colon and savenumber to the interpreter.
         EXPECT_EQ(e.effects.entries[6].type, 2);
         EXPECT_EQ(e.saveMenuSettings.slotCount, 5);
       }},
      {"effect 255,10,1000\neffect 255,2,50",
       [](const Engine& e) {
         // Defining the same number twice is no error and the later definition wins, here type 2
         // with 50 over type 10 with 1000. 255 is the highest number allowed, and its neighbour
         // 254 must stay undefined.
         EXPECT_EQ(e.effects.entries[255].type, 2);
         EXPECT_EQ(e.effects.entries[255].duration, 50);
         EXPECT_EQ(e.effects.entries[254].type, kEffectUndefined);
       }},
  });
}

// The rmenu rows read pairs of a text and an action word until the line ends. Fifty pairs fit, and
// the Errors test shows that the fifty-first is refused.
TEST(DefineSettings, RightClickMenuAndLookback) {
  RunStoreCases({
      {"rmenu \"セーブ\",save,\"ロード\",LOAD , \"回想\",\"lookback\"",
       [](const Engine& e) {
         // Giving rmenu also switches the right click to the system menu. The action may be a bare
         // word in either case or a quoted string, as save, LOAD and "lookback" show.
         const SystemMenuSettings& m = e.systemMenuSettings;
         EXPECT_EQ(m.rightClickMode, kRightClickSystemMenu);
         // An ASSERT, because indexing a shorter vector below would be undefined behaviour rather
         // than a failed test.
         ASSERT_EQ(m.items.size(), 3u);
         EXPECT_EQ(Utf8(m.items[0].text), "セーブ");
         EXPECT_EQ(m.items[0].action, kActionSave);
         EXPECT_EQ(m.items[1].action, kActionLoad);
         EXPECT_EQ(m.items[2].action, kActionLookback);
       }},
      {"rmenu \"a\",windowerase,\"b\",reset,\"c\",skip,\"d\",lookback2,\"e\",resetdlg",
       [](const Engine& e) {
         // Collecting the actions first lets one comparison check their number, their order and
         // their values.
         std::vector<int32_t> actions;
         for (const SystemMenuItem& item : e.systemMenuSettings.items) actions.push_back(item.action);
         EXPECT_EQ(actions, (std::vector<int32_t>{kActionWindowErase, kActionReset, kActionSkip,
                                                  kActionLookback2, kActionResetDialog}));
       }},
      // The list ends with its line; a second rmenu replaces it.
      {"rmenu \"a\",save\nrmenu \"b\",load",
       [](const Engine& e) {
         // One item and not two: the second rmenu starts a new list instead of adding to the
         // first.
         ASSERT_EQ(e.systemMenuSettings.items.size(), 1u);
         EXPECT_EQ(e.systemMenuSettings.items[0].action, kActionLoad);
       }},
      {"rmenu " + Repeat("\"x\",skip", 50, ","),
       [](const Engine& e) { EXPECT_EQ(e.systemMenuSettings.items.size(), 50u); }},
      {"menusetwindow 20,22,2,4,1,1,#aabbcc",
       [](const Engine& e) {
         // The third and fourth parameters are gaps, and the stored pitch is glyph size plus gap:
         // 20 + 2 = 22 across and 22 + 4 = 26 down. Code that uses the pitch must not add the
         // glyph size again.
         const SystemMenuSettings& m = e.systemMenuSettings;
         EXPECT_EQ(std::vector<int32_t>({m.glyphWidth, m.glyphHeight, m.pitchX, m.pitchY, m.bold, m.shadow}),
                   std::vector<int32_t>({20, 22, 22, 26, 1, 1}));
         // The colour is an optional seventh parameter. The next row leaves it out and the default
         // 0x999999 stays.
         EXPECT_EQ(m.dimColour, 0xAABBCC);
       }},
      {"menusetwindow 20,20,0,0,0,0",
       [](const Engine& e) { EXPECT_EQ(e.systemMenuSettings.dimColour, 0x999999); }},
      // A last parameter that is not a colour leaves the dimming colour alone.
      {"menusetwindow 20,20,0,0,0,0,5:savenumber 3",
       [](const Engine& e) {
         // The 5 raises no error, yet it is read past: savenumber after the colon still runs and
         // changes the slot count from 9 to 3.
         EXPECT_EQ(e.systemMenuSettings.dimColour, 0x999999);
         EXPECT_EQ(e.saveMenuSettings.slotCount, 3);
       }},
      {"menuselectcolor #010203,#040506, #070809",
       [](const Engine& e) {
         // The order is highlighted, normal, then the colour for entries without data. The blank
         // before the third colour is skipped.
         EXPECT_EQ(e.systemMenuSettings.highlightColour, 0x010203);
         EXPECT_EQ(e.systemMenuSettings.normalColour, 0x040506);
         EXPECT_EQ(e.systemMenuSettings.noDataColour, 0x070809);
       }},
      {"menuselectvoice \"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"",
       [](const Engine& e) {
         EXPECT_EQ(e.systemMenuSettings.voices,
                   (std::array<std::string, 7>{"1", "2", "3", "4", "5", "6", "7"}));
       }},
      {"lookbackcolor #123456", [](const Engine& e) { EXPECT_EQ(e.lookbackSettings.textColour, 0x123456); }},
      {"lookbackvoice \"turn.wav\"",
       [](const Engine& e) { EXPECT_EQ(e.lookbackSettings.pageVoice, "turn.wav"); }},
      {"lookbackbutton \"u1.bmp\",\"u2.bmp\",\":a;d1.bmp\",\"d2.bmp\"",
       [](const Engine& e) {
         // The flag records that the script named its own pictures. It is needed because
         // buttonTags is never empty: it starts with four default picture names.
         EXPECT_TRUE(e.lookbackSettings.buttonsGiven);
         EXPECT_EQ(e.lookbackSettings.buttonTags,
                   (std::array<std::string, 4>{"u1.bmp", "u2.bmp", ":a;d1.bmp", "d2.bmp"}));
       }},
  });
}

// resetmenu empties the bar, and each insertmenu then puts its item at the top of a level. The
// optional third number is the depth: 0 or nothing means the bar itself, 1 a submenu on it, 2 a
// submenu inside that one. Scripts therefore list their items from the bottom up.
TEST(DefineSettings, CustomMenuIsBuiltFromTheTop) {
  RunStoreCases({
      {"resetmenu",
       [](const Engine& e) {
         // The flag is what tells a bar emptied on purpose from the built-in one, so the end of
         // the define block must not fill it again.
         EXPECT_TRUE(e.menuBar.customised);
         EXPECT_TRUE(e.menuBar.items.empty());
       }},
      // Every item goes to the top, so the second appears above the first.
      {"resetmenu\ninsertmenu \"終了\",\"END\"\ninsertmenu \"画面\", window",
       [](const Engine& e) {
         ASSERT_EQ(e.menuBar.items.size(), 2u);
         EXPECT_EQ(Utf8(e.menuBar.items[0].text), "画面");
         EXPECT_EQ(e.menuBar.items[0].command, kMenuWindowed);
         EXPECT_EQ(Utf8(e.menuBar.items[1].text), "終了");
         EXPECT_EQ(e.menuBar.items[1].command, kMenuEnd);
       }},
      {"resetmenu\ninsertmenu \"システム\",\"SUB\"\ninsertmenu \"終了\",end,1\ninsertmenu "
       "\"リセット\",\"Reset\",1",
       [](const Engine& e) {
         // The two items of depth 1 do not count on the bar, which holds just the submenu. Inside
         // the submenu the same rule applies: リセット is inserted last and so stands first.
         ASSERT_EQ(e.menuBar.items.size(), 1u);
         const MenuItem& system = e.menuBar.items[0];
         EXPECT_EQ(system.kind, MenuItemKind::Submenu);
         ASSERT_EQ(system.items.size(), 2u);
         EXPECT_EQ(system.items[0].command, kMenuReset);
         EXPECT_EQ(system.items[1].command, kMenuEnd);
       }},
      {"resetmenu\ninsertmenu \"a\",sub\ninsertmenu \"b\",sub,1\ninsertmenu \"深い\",\"kidokuoff\",2",
       [](const Engine& e) { EXPECT_EQ(e.menuBar.items[0].items[0].items[0].command, kMenuKidokuOff); }},
      {"resetmenu\ninsertmenu \"フォント\",font",
       [](const Engine& e) {
         // The font keyword builds a submenu that already holds one checked entry for the default
         // font. at() throws on an empty bar, which fails the test, where [] would be undefined.
         const MenuItem& fonts = e.menuBar.items.at(0);
         EXPECT_EQ(fonts.kind, MenuItemKind::FontSubmenu);
         ASSERT_EQ(fonts.items.size(), 1u);
         EXPECT_EQ(fonts.items[0].command, kMenuDefaultFont);
         EXPECT_TRUE(fonts.items[0].checked);
       }},
      // No submenu at that depth: the item has nowhere to go.
      {"resetmenu\ninsertmenu \"終了\",end\ninsertmenu \"x\",skip,1",
       [](const Engine& e) {
         // The item of depth 1 is dropped without an error, and the define block still runs to its
         // end.
         ASSERT_EQ(e.menuBar.items.size(), 1u);
         EXPECT_EQ(e.menuBar.items[0].command, kMenuEnd);
       }},
  });
}

// The ids are written as plain numbers, so changing the value of a menu constant fails here even
// where tests that use the constant still pass. The keywords sub and font are not in the list
// because they make submenus, which the test above covers.
TEST(DefineSettings, EveryMenuKeywordSendsItsCommand) {
  const std::pair<const char*, int32_t> keywords[] = {
      {"RESET", 40027},       {"END", 40001},       {"FULL", 40002},       {"WINDOW", 40003},
      {"VERSION", 40005},     {"SKIP", 40006},      {"AUTO", 40019},       {"CDDRIVE", 40020},
      {"DWAVEVOLUME", 40024}, {"WAVEON", 40017},    {"WAVEOFF", 40018},    {"CDON", 40021},
      {"CDOFF", 40022},       {"TEXTSLOW", 40014},  {"TEXTMIDDLE", 40015}, {"TEXTFAST", 40016},
      {"CLICKDEF", 40008},    {"CLICKPAGE", 40007}, {"KIDOKUON", 40025},   {"KIDOKUOFF", 40026},
  };
  for (const auto& [keyword, command] : keywords) {
    SCOPED_TRACE(keyword);
    // A new harness for each keyword is needed because resetmenu may be used only once per define
    // block.
    auto harness = RunDefine(std::string("resetmenu\ninsertmenu \"item\",\"") + keyword + "\"");
    ASSERT_EQ(harness->engine->menuBar.items.size(), 1u);
    EXPECT_EQ(harness->engine->menuBar.items[0].command, command);
  }
}

// A bare word that is no keyword may be a string alias holding one.
TEST(DefineSettings, KeywordsMayComeFromStringAliases) {
  // The aliases are put straight into the engine's variables. That has to happen between building
  // the harness and running the block, so RunDefine does not fit here.
  ScriptHarness harness(Script("resetmenu\ninsertmenu \"終了\",quit\nrmenu \"a\",back"));
  harness.engine->vars.stringAliases["quit"] = "END";
  harness.engine->vars.stringAliases["back"] = "lookback";
  RunInterpreter(*harness.engine, RunMode::Define);
  ASSERT_EQ(harness.engine->menuBar.items.size(), 1u);
  EXPECT_EQ(harness.engine->menuBar.items[0].command, kMenuEnd);
  ASSERT_EQ(harness.engine->systemMenuSettings.items.size(), 1u);
  EXPECT_EQ(harness.engine->systemMenuSettings.items[0].action, kActionLookback);

  // An alias named like a keyword does not hide the keyword.
  ScriptHarness keyword(Script("rmenu \"a\",save"));
  keyword.engine->vars.stringAliases["save"] = "load";
  RunInterpreter(*keyword.engine, RunMode::Define);
  // The alias would have given kActionLoad, so kActionSave shows that the keywords are tried
  // before the aliases.
  EXPECT_EQ(keyword.engine->systemMenuSettings.items.at(0).action, kActionSave);
}

// With mode_ext the bar keeps its full ten items, so nine means that exactly one was removed.
// Number 99 matches no item and is passed over without an error.
TEST(DefineSettings, KillMenuRemovesATopLevelItem) {
  auto harness = RunDefine("mode_ext\nkillmenu 1\nkillmenu 99");
  const MenuBar& bar = harness->engine->menuBar;
  ASSERT_EQ(bar.items.size(), 9u);
  EXPECT_EQ(Utf8(bar.items[0].text), "画面");
  EXPECT_EQ(Utf8(bar.items[1].text), "表示形式");
  // The default font command is gone together with the item that held it.
  EXPECT_EQ(FindMenuCommand(bar, kMenuDefaultFont), nullptr);
}

// Both commands disappear when auto mode is off, yet the bar loses just one item, from ten to
// nine. They do not each hold a place of their own at the top level.
TEST(DefineSettings, GameOffersAutoModeAndVolumeOnlyWhenEnabled) {
  for (const char* enable : {"", "mode_ext", "automode"}) {
    SCOPED_TRACE(enable);
    auto harness = RunDefine(enable);
    const MenuBar& bar = harness->engine->menuBar;
    // The first character tells whether the entry holds a command at all, so a word added to the
    // list is expected to enable both menu items.
    const bool enabled = *enable != 0;
    EXPECT_EQ(FindMenuCommand(bar, kMenuAutoMode) != nullptr, enabled);
    EXPECT_EQ(FindMenuCommand(bar, kMenuVolumeDialog) != nullptr, enabled);
    // The rest of the bar stays.
    EXPECT_EQ(bar.items.size(), enabled ? 10u : 9u);
    EXPECT_NE(FindMenuCommand(bar, kMenuSoundOff), nullptr);
    EXPECT_NE(FindMenuCommand(bar, kMenuSkip), nullptr);
  }
}

// Returns the parameters of the posted menu commands in the order they were posted. It drains the
// queue and drops messages of other kinds, so a second call on the same engine finds nothing.
std::vector<int32_t> PostedMenuCommands(Engine& engine) {
  std::vector<int32_t> commands;
  Message m;
  while (engine.messages.take(m))
    if (m.id == MsgId::Command) commands.push_back(m.param);
  return commands;
}

// When `game` meets a custom menu it posts one command per setting, in a fixed order: display
// mode, sound, stopping at unread text, CD, page mode, text speed, and last 40004. The ids match
// the keyword table above, for example 40017 for WAVEON and 40018 for WAVEOFF.
TEST(DefineSettings, GameGivesACustomMenuTheCurrentChecks) {
  auto harness = RunDefine("resetmenu");
  EXPECT_EQ(PostedMenuCommands(*harness->engine),
            (std::vector<int32_t>{40003, 40017, 40025, 40021, 40008, 40015, 40004}));

  // Each setting is turned to its other value before the block runs, because `game` reads them at
  // that moment. Every id but the closing 40004 must then differ from the first list.
  ScriptHarness other(Script("resetmenu"));
  Engine& e = *other.engine;
  e.window.displayMode = 1;
  e.soundSettings.soundOn = false;
  e.readMarks.skipStopsAtUnread = false;
  e.soundSettings.cdOn = false;
  e.textSettings.pageMode = true;
  e.textSettings.menuSpeed = 2;
  RunInterpreter(e, RunMode::Define);
  EXPECT_EQ(PostedMenuCommands(e), (std::vector<int32_t>{40002, 40018, 40026, 40022, 40007, 40016, 40004}));

  // A speed the menu does not know sends no speed item; the built-in bar gets no commands.
  ScriptHarness odd(Script("resetmenu"));
  odd.engine->textSettings.menuSpeed = 3;
  RunInterpreter(*odd.engine, RunMode::Define);
  // The same list as for the default settings with the speed entry 40015 missing. The entries
  // around it keep their order.
  EXPECT_EQ(PostedMenuCommands(*odd.engine),
            (std::vector<int32_t>{40003, 40017, 40025, 40021, 40008, 40004}));
  // The temporary harness lives until the end of the full expression, so the engine reference
  // stays valid during the call.
  EXPECT_TRUE(PostedMenuCommands(*RunDefine("")->engine).empty());
}

// Each snippet must stop the define block with the given caption and first message line. The rows
// mark the edges of what is accepted: effect numbers start at 2 because entries 0 and 1 are filled
// in beforehand, volumes go from 0 to 100, humanz from 0 to 255, and colours must be written bare,
// as a quoted "#ffffff" is refused.
TEST(DefineSettings, Errors) {
  struct Case {
    std::string snippet;
    const char* caption;
    const char* message;
  } cases[] = {
      {"resetmenu\nresetmenu", "エラー", "resetmenuは一度だけしか使えません。"},
      {"insertmenu \"終了\",\"END\"", "エラー", "resetmenuを使わないとメニューをカスタムできません。"},
      {"resetmenu\ninsertmenu \"終了\" \"END\"", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"resetmenu\ninsertmenu \"終了\",\"QUIT\"", "エラー", "メニューカスタマイズ指定が間違っています。"},
      {"rmenu \"セーブ\",save,\"終了\",quit", "エラー", "rmenu命令へのパラメータが間違っています。"},
      {"rmenu \"セーブ\" save", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"rmenu " + Repeat("\"x\",skip", 51, ","), "エラー", "rmenu命令の項目が多すぎます。"},
      {"menuselectcolor #ffffff,aaaaaa,#555599", "エラー", "menuselectcolorのパラメータが違います。"},
      {"menuselectcolor \"#ffffff\",#aaaaaa,#555599", "エラー", "menuselectcolorのパラメータが違います。"},
      {"lookbackcolor 255", "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。"},
      {"lookbackcolor #12345g", "構文エラー",
       "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
      {"selectcolor #ffffff,aaaaaa", "エラー", "selectcolorのパラメータが違います。"},
      {"effect 1,10,100", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"effect 0,1", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"effect 256,1", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"effect 2,10", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"effect 2,15,500", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      // The cut reads no duration, so one written after it is left over as text.
      {"effect 2,1,500", "定義ブロックエラー", "*defineブロックには、表示文はおけません。"},
      {"humanz 256", "エラー", "humanz指定が範囲外です。"},
      {"humanz -1", "エラー", "humanz指定が範囲外です。"},
      {"defvoicevol 101", "エラー", "ボリュームは０～１００です。"},
      {"defsevol -1", "エラー", "ボリュームは０～１００です。"},
      {"defmp3vol 200", "エラー", "ボリュームは０～１００です。"},
      {Repeat("soundpressplgin \"p.dll|x\"", 51, "\n"), "エラー", "Sound press plug-in設定が多すぎます。"},
      {"savename \"a\",\"b\"", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"defaultspeed 1,2", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"clickvoice \"a.wav\"", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"savenumber \"9\"", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"defaultfont 12", "構文エラー", "文字列が来るべきところに文字列がありません。"},
      // Run-only commands are unknown in the define block.
      {"bg black,1", "構文エラー", "不正な命令\"bg\"です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snippet);
    const auto [caption, message] = DefineError(c.snippet);
    // The left side is a std::string, so this and the next comparison look at the text and not at
    // pointers.
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(message, c.message);
  }
}

// The counterpart of the 51-line case in Errors. The fifty lines are identical and each is kept,
// so repeated plug-ins are not merged.
TEST(DefineSettings, FiftySoundPluginsFit) {
  auto harness = RunDefine(Repeat("soundpressplgin \"p.dll|x\"", 50, "\n"));
  EXPECT_EQ(harness->engine->soundSettings.plugins.size(), 50u);
}

// Define-only commands are unknown commands in run mode.
TEST(DefineSettings, DefineOnlyCommandsAreUnknownWhenTheGameRuns) {
  // Every statement here is a command of the define block written with parameters. In run mode the
  // error must name the command itself, which means it is turned down before its parameters
  // matter.
  const char* commands[] = {
      "noloaderror",
      "savenumber 9",
      "resetmenu",
      "insertmenu \"a\",end",
      "mode_ext",
      "automode",
      "mode_wave_demo",
      "usewheel",
      "jpegmode",
      "nodv",
      "linepage",
      "defvoicevol 50",
      "defsevol 50",
      "defmp3vol 50",
      "windowback",
      "kidokuskip",
      "dsound",
      "mode_saya",
      "btnnowindowerase",
      "automode_time 10",
      "defaultspeed 1,2,3",
      "lookbackbutton \"a\",\"b\",\"c\",\"d\"",
      "lookbackcolor #ffffff",
      "savename \"a\",\"b\",\"c\"",
      "clickstr \"。\",1",
      "filelog",
      "labellog",
      "soundpressplgin \"a|b\"",
      "effectblank 1",
      "bgalia 0,0,1,1",
      "mp3fadeout 1",
      "cdfadeout 1",
      "effect 2,1",
      "killmenu 0",
      "defaultfont \"a\"",
      "selectcolor #ffffff,#000000",
      "menuselectcolor #ffffff,#000000,#000000",
      "lookbackvoice \"a\"",
      "clickvoice \"a\",\"b\"",
      "selectvoice \"a\",\"b\",\"c\"",
      "menuselectvoice \"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"",
      "globalon",
      "effectcut",
      "humanz 1",
      "underline 1",
      "game",
      "rlookback",
      "roff",
      "rmenu \"a\",save",
      "menusetwindow 1,1,1,1,1,1",
      "linkcolor 1,2,3",
  };
  for (const char* statement : commands) {
    SCOPED_TRACE(statement);
    // The statement is the whole script, without a define or start block, so a single interpreter
    // step reaches it.
    ScriptHarness harness(std::string(statement) + "\n");
    // InterpreterStep takes no mode of its own and uses the one stored in the engine, so it has to
    // be set first.
    harness.engine->interp.mode = RunMode::Run;
    const ScriptError error = harness.expectError([&] { InterpreterStep(*harness.engine); });
    // The expected message quotes the command without its parameters: "savenumber 9" is cut to
    // savenumber. A statement without a blank is used whole.
    const std::string name = std::string(statement).substr(0, std::string(statement).find(' '));
    EXPECT_EQ(Utf8(error.caption), "構文エラー");
    EXPECT_EQ(FirstLine(error.message), "不正な命令\"" + name + "\"です。");
  }
}

// Every define-only command is built here except those that come with the
// variables, control flow, archives, picture loading and value commands.
TEST(DefineSettings, EveryDefineOnlyCommandHasAHandler) {
  // These names are left out of the handler check but not out of the count below. A name should be
  // taken from this set once its handler belongs to the commands checked here.
  const std::set<std::string_view> elsewhere = {"dim",    "numalias",  "stralias", "intlimit",
                                                "rgosub", "textgosub", "chkdbg",   "arc",
                                                "orv",    "orvdir",    "spi",      "transmode", "defsub"};
  CommandRegistry registry;
  BuildCommandRegistry(registry);
  int defineOnly = 0;
  for (const CommandSpec& spec : registry.specs) {
    if (spec.cls != CommandClass::DefineOnly) continue;
    // Counted before the exclusion, so that the total covers the whole registry. Adding or
    // removing a define-only command changes it and the expected number has to follow.
    ++defineOnly;
    if (elsewhere.count(spec.name)) continue;
    EXPECT_NE(spec.handler, nullptr) << spec.name;
  }
  EXPECT_EQ(defineOnly, 65 + 3); // and defsub, loadgosub, savedir of the engine's own extension
}

TEST(DefineSettings, ReadMarksComeFromTheFileAndKeepMarksInMemory) {
  GameFolder game;
  // A script of 43 bytes has 5 bytes of marks (its last 3 bytes have none).
  ScriptHarness harness(std::string(43, ';'));
  // The folder must be set before LoadReadMarks, which looks for kidoku.dat there.
  harness.engine->life.gameFolder = game.path();
  game.write("kidoku.dat", std::string("\x01\x80\xff", 3));
  LoadReadMarks(*harness.engine);
  // The file is shorter than the marks, so the two bytes it does not reach are zero.
  EXPECT_EQ(harness.engine->readMarks.bits, (std::vector<uint8_t>{0x01, 0x80, 0xff, 0, 0}));

  // A longer file is read only as far as the script reaches; marks made in
  // memory before a restart are kept.
  game.write("kidoku.dat", std::string("\x02\x00\x00\x00\x10\x00\x77", 7));
  // The file's bits are added to those in memory: 0x01 and 0x02 give 0x03, while 0x80 and 0xff
  // survive the file's zeros. The sixth and seventh file bytes lie beyond the five bytes of marks
  // and are ignored. The explicit length in the write is needed because the data contains zero
  // bytes.
  LoadReadMarks(*harness.engine);
  EXPECT_EQ(harness.engine->readMarks.bits, (std::vector<uint8_t>{0x03, 0x80, 0xff, 0, 0x10}));
}

TEST(DefineSettings, KidokuSkipStartsMarkingTheScript) {
  GameFolder game;
  // The padding makes the script 99 bytes long. That gives 12 bytes of marks for positions 0 to
  // 95, so the statements looked up below lie well inside them.
  const std::string script = Script("kidokuskip") + std::string(64, ';');
  ScriptHarness harness(script);
  harness.engine->life.gameFolder = game.path();
  RunInterpreter(*harness.engine, RunMode::Define);
  const std::vector<uint8_t>& bits = harness.engine->readMarks.bits;
  ASSERT_EQ(bits.size(), script.size() / 8);
  // One bit per script byte, lowest bit first. `game` starts at position 19, which is bit 3 of
  // byte 2.
  auto marked = [&](size_t position) { return (bits[position / 8] >> (position % 8)) & 1; };
  // The statements after kidokuskip are marked as the define block passes them; the game is still unread.
  EXPECT_TRUE(marked(script.find("game")));
  // The run stopped at `game`, so nothing from the start block on may be marked.
  EXPECT_FALSE(marked(script.find("*start")));
  EXPECT_FALSE(marked(script.find("end")));
}

// `game` alone: the game starts and every setting has its default.
TEST(DefineBlock, GameAloneStartsWithEveryDefault) {
  GameFolder game;
  game.script("*define\ngame\n*start\nend\n");
  // Unlike RunDefine this goes through the whole program run, so the start block is executed too
  // and the run must finish by its `end` without showing a box.
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_TRUE(run.boxes().empty());
  const Engine& e = *run.engine;

  EXPECT_EQ(Utf8(e.fonts.userFont), "ＭＳ ゴシック");
  EXPECT_EQ(Utf8(e.fonts.currentFont), "ＭＳ ゴシック");
  // The first two effects exist without any effect command, which is why scripts may define
  // numbers only from 2 upwards.
  EXPECT_EQ(e.effects.entries[0].type, 0);
  EXPECT_EQ(e.effects.entries[1].type, 1);
  for (int n = 2; n < kEffectCount; ++n) EXPECT_EQ(e.effects.entries[n].type, kEffectUndefined) << n;
  EXPECT_EQ(e.effectSettings.pauseMs, 30);
  EXPECT_FALSE(e.effectSettings.cutWhenSkipping);
  EXPECT_FALSE(e.scene.backgroundWindow.isSet());
  EXPECT_EQ(e.scene.humanZ, 127);
  EXPECT_EQ(e.standingLayout.anchorX, (std::array<int32_t, 3>{160, 320, 480}));
  EXPECT_EQ(e.standingLayout.baseline, 480);
  EXPECT_FALSE(e.pictureLoadSettings.jpegMode || e.pictureLoadSettings.noLoadError);

  EXPECT_EQ(e.textSettings.menuSpeeds, (std::array<int32_t, 3>{40, 10, 0}));
  EXPECT_EQ(e.textSettings.linkColour, 0xFFFF40);
  EXPECT_EQ(e.textSettings.autoModeTime, 1000);
  EXPECT_TRUE(e.textSettings.clickString.empty());
  EXPECT_FALSE(e.textWindow.windowBack || e.textDisplay.linePage);
  EXPECT_EQ(e.choiceSettings.highlightColour, 0xFFFFFF);
  EXPECT_EQ(e.choiceSettings.normalColour, 0xAAAAAA);
  EXPECT_FALSE(e.buttonSettings.useWheel || e.buttonSettings.keepWindow);

  EXPECT_EQ(e.saveMenuSettings.slotCount, 9);
  EXPECT_EQ(Utf8(e.saveMenuSettings.saveTitle), "＜セーブ＞");
  EXPECT_EQ(Utf8(e.saveMenuSettings.loadTitle), "＜ロード＞");
  EXPECT_EQ(Utf8(e.saveMenuSettings.slotLabel), "しおり");
  EXPECT_FALSE(e.persistenceSettings.globalsEnabled || e.logs.labelLogOn || e.logs.fileLogOn);
  // Without kidokuskip no marks are set up, so the vector stays empty rather than being filled
  // with zeros.
  EXPECT_TRUE(e.readMarks.bits.empty());

  // Doing nothing by default is a mode of its own, separate from the kRightClickOff that roff
  // stores.
  EXPECT_EQ(e.systemMenuSettings.rightClickMode, kRightClickNothing);
  EXPECT_TRUE(e.systemMenuSettings.items.empty());
  EXPECT_EQ(e.systemMenuSettings.pitchY, 28);
  EXPECT_EQ(e.systemMenuSettings.noDataColour, 0x555599);
  EXPECT_EQ(e.lookbackSettings.textColour, 0xFFFF40);
  EXPECT_FALSE(e.lookbackSettings.buttonsGiven);
  EXPECT_EQ(e.lookbackSettings.buttonTags,
            (std::array<std::string, 4>{"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"}));
  EXPECT_FALSE(e.menuBar.customised);
  EXPECT_EQ(FindMenuCommand(e.menuBar, kMenuAutoMode), nullptr);
  EXPECT_NE(FindMenuCommand(e.menuBar, kMenuEnd), nullptr);

  EXPECT_TRUE(e.soundSettings.plugins.empty());
  EXPECT_FALSE(e.soundSettings.soundInSkip || e.soundSettings.quietMissingVoices ||
               e.soundSettings.startDevicesEarly);
  // Zero is the value that a command such as defvoicevol 100 would store, since the fields hold
  // 100 minus the given volume.
  EXPECT_EQ(std::vector<int32_t>({e.volumes.voice, e.volumes.se, e.volumes.bgm}),
            std::vector<int32_t>({0, 0, 0}));
  EXPECT_EQ(e.music.mp3FadeTime, 0);
  EXPECT_EQ(e.music.cdFadeTime, 0);
}

TEST(DefineBlock, StandingPicturesFollowTheLargeScreen) {
  GameFolder game;
  // The mode line stands before the define block. The positions then become the quarters of an 800
  // wide screen, 200, 400 and 600, with the pictures standing on its lower edge at 600.
  game.script(";mode800\n*define\ngame\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::End);
  EXPECT_EQ(run.engine->standingLayout.anchorX, (std::array<int32_t, 3>{200, 400, 600}));
  EXPECT_EQ(run.engine->standingLayout.baseline, 600);
}

TEST(DefineBlock, ErrorInTheBlockEndsTheRunWithItsBox) {
  GameFolder game;
  game.script("*define\nresetmenu\nresetmenu\ngame\n*start\nend\n");
  InProcessRun run = RunInProcess(game);
  EXPECT_EQ(run.reason, EndReason::Error);
  ASSERT_EQ(run.boxes().size(), 1u);
  EXPECT_EQ(run.boxes()[0].first, "エラー");
  // The box text goes on after the first line, so only that line is compared.
  EXPECT_EQ(run.boxes()[0].second.substr(0, run.boxes()[0].second.find('\n')),
            "resetmenuは一度だけしか使えません。");
}

// A full restart restores what the define block sets up anew and keeps its switches.
TEST(DefineBlock, RestartRestoresSettingsAndKeepsSwitches) {
  // Nearly every setting gets a value different from its default, so that a field the restart
  // forgets, or one it resets by mistake, shows up below. A new define setting belongs in this
  // script and in one of the two groups of checks.
  auto harness = RunDefine(
      "resetmenu\ninsertmenu \"終了\",end\nsavenumber 15\nsavename \"s\",\"l\",\"x\"\ndefaultspeed 1,2,3\n"
      "linkcolor 1,1,1\nselectcolor #000001,#000002\nselectvoice \"a\",\"b\",\"c\"\nrmenu \"a\",save\n"
      "menusetwindow 10,10,0,0,1,1,#000000\nmenuselectvoice \"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"\n"
      "lookbackcolor #000003\nlookbackbutton \"a\",\"b\",\"c\",\"d\"\nlookbackvoice \"v\"\n"
      "soundpressplgin \"a.dll|x\"\neffect 9,10,100\nunderline 300\n"
      "jpegmode\nnoloaderror\nwindowback\nglobalon\nlinepage\nmode_ext\nhumanz 3\nbgalia 1,2,3,4\n"
      "effectblank 7\neffectcut\ndefvoicevol 10\nmp3fadeout 99\nclickstr \"。\",1\nautomode_time 5\n"
      "defaultfont \"ＭＳ 明朝\"");
  Engine& e = *harness->engine;
  e.readMarks.skipStopsAtUnread = false;
  // Called after the block has run, as on a full restart. It works on the same engine, so what it
  // does not reset carries over.
  ResetRestartDefaults(e);

  // Restored.
  EXPECT_FALSE(e.menuBar.customised);
  // The built-in bar is back with its full ten items, and no `game` has run since to take the auto
  // mode item out.
  EXPECT_EQ(e.menuBar.items.size(), 10u);
  EXPECT_EQ(e.saveMenuSettings.slotCount, 9);
  EXPECT_EQ(Utf8(e.saveMenuSettings.slotLabel), "しおり");
  EXPECT_EQ(e.textSettings.menuSpeeds, (std::array<int32_t, 3>{40, 10, 0}));
  EXPECT_EQ(e.textSettings.linkColour, 0xFFFF40);
  EXPECT_EQ(e.choiceSettings.highlightColour, 0xFFFFFF);
  EXPECT_EQ(e.choiceSettings.voices[0], "");
  EXPECT_EQ(e.systemMenuSettings.rightClickMode, kRightClickNothing);
  EXPECT_TRUE(e.systemMenuSettings.items.empty());
  EXPECT_EQ(e.systemMenuSettings.glyphWidth, 26);
  EXPECT_EQ(e.systemMenuSettings.dimColour, 0x999999);
  EXPECT_EQ(e.systemMenuSettings.voices[6], "");
  EXPECT_EQ(e.lookbackSettings.textColour, 0xFFFF40);
  EXPECT_FALSE(e.lookbackSettings.buttonsGiven);
  EXPECT_EQ(e.lookbackSettings.pageVoice, "");
  EXPECT_TRUE(e.soundSettings.plugins.empty());
  EXPECT_EQ(e.effects.entries[9].type, kEffectUndefined);
  EXPECT_EQ(e.standingLayout.baseline, 480);
  // This field was changed directly above and not by the script, so the restart resets more than
  // what define commands store.
  EXPECT_TRUE(e.readMarks.skipStopsAtUnread);

  // Kept.
  EXPECT_TRUE(e.pictureLoadSettings.jpegMode && e.pictureLoadSettings.noLoadError);
  EXPECT_TRUE(e.textWindow.windowBack && e.textDisplay.linePage);
  EXPECT_TRUE(e.persistenceSettings.globalsEnabled && e.menu.autoModeEnabled);
  EXPECT_EQ(e.scene.humanZ, 3);
  EXPECT_EQ(e.scene.backgroundWindow.x, 1);
  EXPECT_EQ(e.effectSettings.pauseMs, 7);
  EXPECT_TRUE(e.effectSettings.cutWhenSkipping);
  // defvoicevol 10 was stored as 100 - 10 = 90, and the restart leaves it so.
  EXPECT_EQ(e.volumes.voice, 90);
  EXPECT_EQ(e.music.mp3FadeTime, 99);
  EXPECT_EQ(Utf8(e.textSettings.clickString), "。");
  EXPECT_EQ(e.textSettings.autoModeTime, 5);
  EXPECT_EQ(Utf8(e.fonts.defaultFont), "ＭＳ 明朝");

  // The define block runs again: `resetmenu` is allowed once more.
  e.script.cursor = 0;
  RunInterpreter(e, RunMode::Define);
  EXPECT_TRUE(e.menuBar.customised);
  // Plug-ins are added to a list, so a second pass would leave two entries if the restart had not
  // emptied it.
  EXPECT_EQ(e.soundSettings.plugins.size(), 1u);
}

}  // namespace
