// The right-click action and the system menu, driven by headless input files
// on whole runs: the menu over the dimmed screen and its cancel, saving and
// loading through the slot list and the prompt, the right-click routine, the
// window erase, reset and return to the title, `systemcall` in every mode and
// `rmode`, and the errors of the commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/time.h>

#include <ctime>

#include "core/engine.h"
#include "core/main_loop.h"
#include "core/script_error.h"
#include "menus/save_load_menu.h"
#include "platform/headless/input_script.h"
#include "platform/png_file.h"
#include "tests/core/script_run.h"
#include "tests/graphics/screen_script.h"
#include "tests/sound/wav_bytes.h"

namespace {

// The default 640 x 480 screen, menu glyphs 26 x 26 on a pitch of 26 x 28.
// Menu of four items: rows 184-211, 212-239, 240-267, 268-295; every item is
// hit at x = 320.
const char* kMenu = "rmenu \"セーブ\",save,\"ロード\",load,\"リセット\",reset,\"消す\",windowerase\n";
// Where the items, the first save slots and the prompt's answers are clicked.
const char* kSaveItem = "320 194";
const char* kLoadItem = "320 222";
const char* kResetItem = "320 250";
const char* kEraseItem = "320 278";
const char* kSlot1 = "320 166"; // 9 slots: line 0 at 156-183
const char* kSlot2 = "320 194";
const char* kYes = "250 280";
const char* kNo = "400 280";

// The text window over the top quarter of the screen; the rest shows the background.
const char* kWindow = "setwindow 10,10,20,3,26,26,0,2,0,1,1,#999999,0,0,639,119\n";

// A game: the define block, `game`, the start block and `end`; the input's
// "@/" stands for the game folder.
std::unique_ptr<ScriptRun> RunMenuGame(const std::string& define, const std::string& start, std::string input,
                                       const std::function<void(GameFolder&)>& files = {}) {
  auto result = std::make_unique<ScriptRun>();
  result->game.script("*define\n" + define + "\ngame\n*start\n" + start + "\nend\n");
  if (files) files(result->game);
  for (size_t at = input.find("@/"); at != std::string::npos; at = input.find("@/", at))
    input.replace(at, 2, result->game.path());
  result->run = RunInProcess(result->game, input, 5000);
  return result;
}

RgbImage Picture(const ScriptRun& r, const std::string& name) {
  RgbImage image;
  EXPECT_TRUE(ReadPng(r.game.path() + name, image)) << name;
  return image;
}

// Pixels that differ between two pictures of the same size (all of them when the sizes differ).
int DifferingPixels(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

int PixelsOfColour(const RgbImage& image, int x1, int y1, int x2, int y2, uint32_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      n += image.pixel(x, y) == colour;
  return n;
}

TEST(SystemMenu, RightClickShowsTheMenuOverTheDimmedScreenAndCancelRestoresThePage) {
  const auto r = RunMenuGame(kMenu, std::string(kWindow) + "bg #6080a0,1\nこんにちは@\nmov %0,1",
                             "wait screenshot @/before.png\n"
                             "+20 rclick 10 10\n"
                             "wait screenshot @/menu.png\n"
                             "+20 rclick 10 10\n"
                             "+100 screenshot @/after.png\n"
                             "+20 click 10 10\n");
  EXPECT_EQ(r->run.reason, EndReason::End);
  EXPECT_EQ(r->num(0), 1) << "the click wait went on after the cancel";
  const RgbImage before = Picture(*r, "before.png"), menu = Picture(*r, "menu.png"),
                 after = Picture(*r, "after.png");
  EXPECT_EQ(DifferingPixels(before, after), 0) << "the page is back exactly";
  // The background is dimmed by 0x999999 and the items are drawn in the normal colour.
  EXPECT_EQ(before.pixel(630, 470), 0x6080A0u);
  EXPECT_EQ(menu.pixel(630, 470), 0x394C60u) << "0x6080a0 dimmed by 0x999999";
  for (int item = 0; item < 4; ++item)
    EXPECT_GT(PixelsOfColour(menu, 250, 184 + 28 * item, 390, 211 + 28 * item, 0xAAAAAA), 20) << item;
  EXPECT_EQ(PixelsOfColour(menu, 250, 300, 390, 330, 0xAAAAAA), 0) << "nothing below the four items";
  // The page's text is not on the menu's screen.
  EXPECT_EQ(PixelsOfColour(menu, 0, 0, 639, 150, 0xFFFFFF), 0);
  EXPECT_GT(PixelsOfColour(before, 0, 0, 639, 150, 0xFFFFFF), 20);
}

TEST(SystemMenu, SaveAndLoadThroughTheMenuLandOnTheSavedPage) {
  const std::string start =
      std::string(kWindow) + "bg #6080a0,1\nmov %0,1\n一頁目@\nmov %0,2\n二頁目@\nmov %1,%0";
  const auto r =
      RunMenuGame(kMenu, start,
                  std::string("wait screenshot @/page1.png\n"
                              "+20 rclick 10 10\n"
                              "wait click ") +
                      kSaveItem + "\n" + "wait click " + kSlot1 + "\n" + "wait click " + kYes + "\n" +
                      "+100 screenshot @/saved.png\n"
                      "+20 click 10 10\n"
                      "wait rclick 10 10\n"
                      "wait click " +
                      kLoadItem + "\n" + "wait click " + kSlot1 + "\n" + "wait click " + kYes + "\n" +
                      "wait screenshot @/reloaded.png\n"
                      "+20 click 10 10\n"
                      "wait click 10 10\n");
  EXPECT_EQ(r->run.reason, EndReason::End);
  EXPECT_TRUE(r->game.exists("save1.dat"));
  EXPECT_EQ(r->num(1), 2) << "after the load the script went on from the first page";
  const RgbImage page1 = Picture(*r, "page1.png");
  EXPECT_EQ(DifferingPixels(page1, Picture(*r, "saved.png")), 0) << "saving puts the page back";
  EXPECT_EQ(DifferingPixels(page1, Picture(*r, "reloaded.png")), 0) << "the load shows the saved page";
}

TEST(SystemMenu, WindowEraseShowsTheScreenWithoutTheWindowUntilAClick) {
  const auto r =
      RunMenuGame(kMenu, std::string(kWindow) + "bg #6080a0,1\nこんにちは@\nmov %0,1\n二頁目@\nmov %1,1",
                  std::string("wait screenshot @/before.png\n"
                              "+20 rclick 10 10\n"
                              "wait click ") +
                      kEraseItem + "\n" +
                      "wait screenshot @/erased.png\n"
                      "+20 click 10 10\n"
                      "+100 screenshot @/after.png\n"
                      "+20 click 10 10\n");
  // The click that brings the window back is not the click wait's: that one takes the next click.
  EXPECT_EQ(r->run.reason, EndReason::Idle);
  EXPECT_EQ(r->num(0), 1);
  EXPECT_EQ(r->num(1), 0);
  const RgbImage before = Picture(*r, "before.png"), erased = Picture(*r, "erased.png");
  EXPECT_EQ(before.pixel(630, 10), 0x394C60u) << "the window dims the background";
  EXPECT_EQ(erased.pixel(630, 10), 0x6080A0u) << "no window, no dimming";
  EXPECT_EQ(PixelsOfColour(erased, 0, 0, 639, 479, 0xFFFFFF), 0) << "no text";
  EXPECT_EQ(PixelsOfColour(erased, 0, 0, 639, 479, 0xAAAAAA), 0) << "no menu";
  EXPECT_EQ(DifferingPixels(before, Picture(*r, "after.png")), 0);
}

// A save that cannot be written says so instead of passing for done.
TEST(SystemMenu, ASaveThatCannotBeWrittenIsReported) {
  const auto r = RunMenuGame(
      "", "systemcall save\nmov %0,1", std::string("wait click ") + kSlot1 + "\nwait click " + kYes + "\n",
      [](GameFolder& game) { game.write("save1.dat/keep", "a folder where the slot file would go"); });
  EXPECT_EQ(r->run.reason, EndReason::End);
  EXPECT_EQ(r->num(0), 1);
  ASSERT_EQ(r->run.boxes().size(), 1u);
  EXPECT_EQ(r->run.boxes()[0].first, "エラー");
  EXPECT_EQ(r->run.boxes()[0].second, "セーブファイルを書き込めませんでした。");
}

// The prompt's answers in the save list: yes saves, no and a right click go back to the list,
// and a right click in the list leaves the menu without saving.
TEST(SystemMenu, PromptAnswersInTheSaveList) {
  struct Case {
    const char* name;
    std::string input; // after the save item was chosen
    bool saved;
  };
  const std::vector<Case> cases = {
      {"yes", std::string("wait click ") + kSlot1 + "\nwait click " + kYes + "\n", true},
      {"no, then cancel the list",
       std::string("wait click ") + kSlot1 + "\nwait click " + kNo + "\nwait rclick 10 10\n", false},
      {"right click at the prompt, then cancel the list",
       std::string("wait click ") + kSlot1 + "\nwait rclick 10 10\nwait rclick 10 10\n", false},
      {"no, then the second slot and yes",
       std::string("wait click ") + kSlot1 + "\nwait click " + kNo + "\nwait click " + kSlot2 +
           "\nwait click " + kYes + "\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r =
        RunMenuGame(kMenu, std::string(kWindow) + "bg #6080a0,1\nこんにちは@\nmov %0,1",
                    std::string("wait screenshot @/before.png\n+20 rclick 10 10\nwait click ") + kSaveItem +
                        "\n" + c.input + "+100 screenshot @/after.png\n+20 click 10 10\n");
    EXPECT_EQ(r->run.reason, EndReason::End);
    EXPECT_EQ(r->num(0), 1);
    EXPECT_EQ(r->game.exists("save1.dat") || r->game.exists("save2.dat"), c.saved);
    EXPECT_EQ(DifferingPixels(Picture(*r, "before.png"), Picture(*r, "after.png")), 0) << "the page is back";
  }
}

// A headless backend that notes which menu voice (the wave player's file)
// was started last whenever the engine sleeps or draws: the order of the voices heard.
struct VoiceLogPlatform : HeadlessPlatform {
  Engine* engine = nullptr;
  std::vector<std::string> heard;
  VoiceLogPlatform() : HeadlessPlatform(HeadlessOptions{false, 5000, nullptr}) {}
  void note() {
    if (!engine) return;
    const std::string& name = engine->music.waveName;
    if (!name.empty() && (heard.empty() || heard.back() != name)) heard.push_back(name);
  }
  void sleep(uint32_t ms) override {
    note();
    HeadlessPlatform::sleep(ms);
  }
  void present(const FrameView& display, const PixelRect& rect) override {
    note();
    HeadlessPlatform::present(display, rect);
  }
};

TEST(SystemMenu, MenuVoicesAndAnEmptySlotInTheLoadList) {
  GameFolder game;
  std::string voices;
  for (int i = 1; i <= 7; ++i) {
    game.write("v" + std::to_string(i) + ".wav", TestSoundWav(size_t(100 * i)));
    voices += std::string(i > 1 ? "," : "") + "\"v" + std::to_string(i) + ".wav\"";
  }
  game.write("save2.dat", "a slot file");
  game.script(std::string("*define\n") + kMenu + "menuselectvoice " + voices + "\ngame\n*start\n" + kWindow +
              "こんにちは@\nmov %0,1\nend\n");
  VoiceLogPlatform platform;
  std::vector<InputEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(std::string("wait rclick 10 10\n"
                                           "wait click ") +
                                   kLoadItem + "\n" +              // 1 opened, 3, 4
                                   "wait click " + kSlot1 + "\n" + // 1 list, 3, 5 empty slot
                                   "+20 click " + kSlot2 + "\n" +  // 3, 4
                                   "wait click " + kNo + "\n" +    // 1 prompt, 3, 7
                                   "wait rclick 10 10\n" +         // 1 list, 3 (line 4), 2 cancelled
                                   "+20 click 10 10\n",
                               events, error))
      << error;
  platform.setInput(std::move(events));
  auto engine = std::make_unique<Engine>(platform);
  platform.engine = engine.get();
  engine->life.gameFolder = game.path();
  EXPECT_EQ(RunEngine(*engine), EndReason::End);
  EXPECT_EQ(engine->vars.numbers[0], 1);
  const std::vector<std::string> expected = {"v1.wav", "v3.wav", "v4.wav", "v1.wav", "v3.wav",
                                             "v5.wav", "v3.wav", "v4.wav", "v1.wav", "v3.wav",
                                             "v7.wav", "v1.wav", "v3.wav", "v2.wav"};
  EXPECT_EQ(platform.heard, expected);
  platform.engine = nullptr;
}

// A right click in the right-click-routine mode: the routine runs; its return
// makes an interrupted click wait again, but not a choice.
TEST(RightClickRoutine, ReturnRepeatsAClickWaitButNotAChoice) {
  struct Case {
    const char* wait;
    EndReason end; // Idle: the wait came back and nobody clicked
    int32_t afterWait;
  };
  const Case cases[] = {
      {"こんにちは@", EndReason::Idle, 0},
      {"こんにちは\\", EndReason::Idle, 0},
      {"select \"あ\",*a,\"い\",*a", EndReason::End, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    const auto r = RunMenuGame("rgosub *rc",
                               std::string(kWindow) + c.wait +
                                   "\nmov %0,1\nend\n*a\nmov %0,9\nend\n*rc\nadd %2,1\nreturn",
                               "wait rclick 10 10\n");
    EXPECT_EQ(r->run.reason, c.end);
    EXPECT_EQ(r->num(2), 1) << "the routine ran once";
    EXPECT_EQ(r->num(0), c.afterWait);
  }
}

// systemcall in each right-click mode: what it opens (a wait for the player, or nothing) and what it saves.
TEST(SystemCall, EachKeywordInEachMode) {
  struct Case {
    const char* name;
    std::string define;
    std::string call;
    std::string input;
    EndReason end;
    bool saved;
  };
  const std::string saveSlot1 = std::string("wait click ") + kSlot1 + "\nwait click " + kYes + "\n";
  const std::vector<Case> cases = {
      {"save with the menu", kMenu, "systemcall save", saveSlot1, EndReason::End, true},
      {"save without a menu", "", "systemcall save", saveSlot1, EndReason::End, true},
      {"save with right clicks off", std::string(kMenu) + "roff", "systemcall save", saveSlot1,
       EndReason::End, true},
      {"save with rmode 0", kMenu, "rmode 0\nsystemcall save", saveSlot1, EndReason::End, true},
      {"save in the routine mode does nothing", "rgosub *rc", "systemcall save", "", EndReason::End, false},
      {"save in the lookback mode shows the lookback", "rlookback", "systemcall save", "", EndReason::End,
       false},
      {"rmenu opens the menu", kMenu, "systemcall rmenu",
       std::string("wait click ") + kSaveItem + "\n" + saveSlot1, EndReason::End, true},
      {"rmenu with rmode 0 does nothing", kMenu, "rmode 0\nsystemcall rmenu", "", EndReason::End, false},
      {"rmenu with rmode 1 again", kMenu, "rmode 0\nrmode 1\nsystemcall rmenu", "", EndReason::Idle, false},
      {"rmenu without a menu does nothing", "", "systemcall rmenu", "", EndReason::End, false},
      {"rmenu in the routine mode calls it", "rgosub *rc", "systemcall rmenu", "", EndReason::End, false},
      {"skip skips the next click wait", "", "systemcall skip\nあ@", "", EndReason::End, false},
      {"a string keyword", "", "systemcall \"save\"", saveSlot1, EndReason::End, true},
      {"the reset prompt, no", "", "systemcall reset", std::string("wait click ") + kNo + "\n",
       EndReason::End, false},
      {"the title box, no", "", "systemcall resetdlg", "0 answer no\n", EndReason::End, false},
      {"the dialogs", "", "systemcall savedlg \"x\",\nsystemcall loaddlg\nsystemcall SAVEDLG", "",
       EndReason::End, false},
      {"window erase waits for a click", "", "systemcall windowerase", "", EndReason::Idle, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = RunMenuGame(
        c.define, std::string(kWindow) + c.call + "\nmov %0,1\nend\n*rc\nadd %2,1\nreturn", c.input);
    EXPECT_EQ(r->run.reason, c.end);
    EXPECT_EQ(r->game.exists("save1.dat"), c.saved);
    if (c.end == EndReason::End) {
      EXPECT_EQ(r->num(0), 1) << "the script went on after systemcall";
    }
    EXPECT_EQ(r->num(2), c.define == "rgosub *rc" && c.call == "systemcall rmenu" ? 1 : 0) << "the routine";
  }
}

TEST(SystemCall, DialogsShowTheirCaptionsAndDoNothing) {
  const auto r = RunMenuGame("", "systemcall savedlg \"x\",\nsystemcall loaddlg\nmov %0,1", "0 answer ok\n");
  EXPECT_EQ(r->run.reason, EndReason::End);
  EXPECT_EQ(r->num(0), 1);
  const auto& dialogs = r->run.platform->saveLoadDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(Utf8(dialogs[0].caption), "セーブメニュー");
  EXPECT_EQ(Utf8(dialogs[0].okButton), "セーブ");
  EXPECT_EQ(Utf8(dialogs[1].caption), "ロードメニュー");
  EXPECT_EQ(Utf8(dialogs[1].okButton), "ロード");
  EXPECT_FALSE(r->game.exists("save1.dat"));
}

// A reset from the prompt, the title box or the menu starts the game again at
// *start; the global %200 counts the starts.
TEST(SystemCall, ResetsAndTheLoadEndTheCallingCommand) {
  struct Case {
    const char* name;
    std::string define;
    std::string call; // made when %200 is 1
    std::string input;
    int32_t starts;
    int32_t afterCall; // %201: how often the statement after the call ran
  };
  const std::vector<Case> cases = {
      {"reset, yes", "", "systemcall reset", std::string("wait click ") + kYes + "\n", 2, 1},
      {"reset, no", "", "systemcall reset", std::string("wait click ") + kNo + "\n", 1, 1},
      {"title box, yes", "", "systemcall resetdlg", "0 answer yes\n", 2, 1},
      {"title box, no", "", "systemcall resetdlg", "0 answer no\n", 1, 1},
      {"menu reset, yes", kMenu, "systemcall rmenu",
       std::string("wait click ") + kResetItem + "\nwait click " + kYes + "\n", 2, 1},
      // No goes back to the menu, which a right click cancels.
      {"menu reset, no", kMenu, "systemcall rmenu",
       std::string("wait click ") + kResetItem + "\nwait click " + kNo + "\nwait rclick 10 10\n", 1, 1},
      // The load goes back to the saved page: the statement after the call runs only in the second pass.
      {"load", "", "systemcall load", std::string("wait click ") + kSlot1 + "\nwait click " + kYes + "\n", 1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool load = c.call == "systemcall load";
    const std::string start = std::string(kWindow) + "add %200,1\nmov %0,5\n一頁目@\n" +
                              (load ? "savegame 1\nadd %202,1\n" : "") + "if %200==1 && %202<2 " + c.call +
                              "\nadd %201,1";
    const auto r =
        RunMenuGame(c.define, start, "wait click 10 10\n" + c.input + "wait click 10 10\nwait click 10 10\n");
    EXPECT_EQ(r->run.reason, EndReason::End);
    EXPECT_EQ(r->num(200), c.starts);
    EXPECT_EQ(r->num(201), c.afterCall);
    if (load) {
      EXPECT_EQ(r->num(202), 2) << "the saved page was shown again";
    }
  }
}

} // namespace

// A menu opened by a right click on a choice or during a button wait and
// cancelled with a second right click gives back a wait that works as before:
// the pointer lights the item under it, a click or Enter chooses it.
TEST(SystemMenu, ACancelledMenuGivesTheChoiceBack) {
  // Rows of the window's items: row 0 at y 10-37, row 1 at 38-65; x hits in (10, 36].
  const std::string labels = "\nend\n*a\nmov %0,1\nend\n*b\nmov %0,2\nend\n"
                             "*r1\nmov %0,1\nreturn\n*r2\nmov %0,2\nreturn";
  const std::string buttons = "btndef \"\"\nbtn 1,300,300,50,50,0,0\nbtn 2,400,300,50,50,0,0\n"
                              "*again\nbtnwait2 %0\nif %0==-1 systemcall rmenu:goto *again\nmov %1,1";
  struct Case {
    const char* what;
    std::string start;
    std::string input; // after the right click that opens the menu and the one that cancels it
    int32_t chosen;
  };
  const Case cases[] = {
      {"select, click", "select \"あ\",*a,\"い\",*b" + labels, "+50 move 20 50\n+50 click 20 50\n", 2},
      {"select, click without a move", "select \"あ\",*a,\"い\",*b" + labels, "+50 click 20 20\n", 1},
      {"select, Enter", "select \"あ\",*a,\"い\",*b" + labels, "+50 move 20 50\n+50 key enter\n", 2},
      {"selgosub", "selgosub \"あ\",*r1,\"い\",*r2\nmov %1,1" + labels, "+50 move 20 50\n+50 click 20 50\n",
       2},
      {"selnum", "selnum %0,\"あ\",\"い\"\nmov %1,1", "+50 move 20 50\n+50 click 20 50\n", 1},
      {"button wait", buttons, "+50 move 420 320\n+50 click 420 320\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = RunMenuGame(kMenu, std::string(kWindow) + c.start,
                               "wait rclick 20 20\nwait rclick 20 20\n" + c.input);
    EXPECT_EQ(r->run.reason, EndReason::End);
    EXPECT_EQ(r->num(0), c.chosen);
  }
}
