#pragma once
// The test backend: a virtual clock, scripted input, boxes written to standard
// error, and a copy of the window's picture for screenshots.
//
// The virtual clock counts microseconds and advances only when the engine
// sleeps or yields: a sleep by the requested time (a zero sleep by 1 ms, so a
// polling loop progresses), a statement's yield by kStatementCostUs. So a 10 s
// wait costs no real time, script timers see realistic times, and a run is the
// same on every machine. With realtime set it follows the wall clock instead.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clocked_audio_sink.h"
#include "platform/cursor_file.h"
#include "platform/menu_bar_model.h"
#include "platform/headless/input_script.h"
#include "platform/platform.h"

struct HeadlessOptions {
  bool realtime = false;           // follow the wall clock instead of the virtual one
  uint32_t idleLimitMs = 60000;    // end a run that waits for the player with no input left
  std::FILE* boxLog = stderr;      // where "box:" lines go (nullptr: nowhere)
  std::FILE* diagnostics = stderr; // where failed screenshots are reported (nullptr: nowhere)
  // The window's picture is seen only by screenshots and reads of the window
  // (as in the orvn program): a long shake need not draw the frames that come
  // and go before the next input event. Off for a backend that sees every
  // frame presented.
  bool skipUnseenFrames = false;
};

class HeadlessPlatform : public Platform {
public:
  explicit HeadlessPlatform(HeadlessOptions options = {});

  // Virtual time that one script statement costs.
  static constexpr uint64_t kStatementCostUs = 10;

  // Input events, parsed from an input file (see input_script.h).
  void setInput(std::vector<InputEvent> events);

  uint32_t now() override;
  void sleep(uint32_t ms) override;
  // On the virtual clock a wait sleeps until the next input event or the idle
  // limit is due, so that a long wait costs no wall time; in real time, the
  // usual slice.
  uint32_t longestIdleSleep() override;
  // With skipUnseenFrames on the virtual clock: the time to the next input event.
  uint32_t unseenFramesMs() override;
  void yieldStatement() override;
  void pollEvents(MessageQueue& queue) override;
  void playerWaitBegins() override;
  void playerWaitEnds() override;
  bool keyDown(int32_t key) override;
  bool isForeground() override { return true; }
  void cursorPosition(int& x, int& y) override;
  void setMousePointer(const PointerImage* image) override;

  void createWindow(int width, int height) override;
  void resizeWindow(int width, int height) override;
  void showWindow() override { shown_ = true; }
  void destroyWindow() override { windowOpen_ = false; }
  void setTitle(std::string_view titleCp932) override { title_ = std::string(titleCp932); }
  void present(const FrameView& display, const PixelRect& rect) override;
  bool readWindow(uint8_t* pixels, int width, int height, int stride) override;
  void setMenuBar(const MenuBar& bar) override { menuBar_ = bar; }
  void setMenuBarShown(bool shown) override { menuBarShown_ = shown; }
  bool drawsMenuBar() override { return false; }
  // Succeeds unless failures were injected with failFullScreenChanges.
  bool setFullScreen(bool on) override;
  // OK boxes are answered OK; a Yes/No box takes the next answer event (one
  // that has fired and not been used, else the next one in the file), else Yes.
  BoxAnswer messageBox(std::string_view captionCp932, std::string_view textCp932, BoxButtons buttons,
                       BoxIcon icon) override;

  // Starts no browser: the address is kept (browserAddresses) and written to
  // the box log as "ie: ADDRESS".
  bool openInBrowser(const std::string& addressUtf8, const std::string& workingFolder) override;
  const std::vector<std::string>& browserAddresses() const { return browserAddresses_; }

  // The audio stream is pulled on this platform's clock (see ClockedAudioSink).
  void openAudio(AudioPull pull, void* context) override;
  void closeAudio() override;
  // Captures the mix from now on (silence while no stream is open) into a WAV
  // file, finished by finishAudioCapture. False when the file cannot be made.
  bool captureAudio(const std::string& path, uint32_t maxSeconds = kLongestCaptureSeconds) {
    return StartAudioCapture(audio_, path, maxSeconds);
  }
  bool finishAudioCapture(std::string& error);
  // Frames of audio pulled since the start.
  uint64_t audioFrames() const { return audio_.framesDone; }

  // The answer for an input dialog: the next text event (fired and not used,
  // else the next one in the file), converted to CP932. False when there is none.
  bool takeTextAnswer(std::string& cp932);
  // An input dialog takes the answer of takeTextAnswer (Confirmed); without
  // one it is Unanswered, and the engine waits for one.
  DialogOutcome inputDialog(const InputDialogView& view, std::string& textCp932,
                            MessageQueue& queue) override;

  // The volume dialog takes the next text or answer event (the first fired
  // and unused one, else the next in the file): text "VOICE,SE,BGM" (volumes as the
  // volume commands write them, 100 full) moves the sliders, then the dialog
  // closes; an answer closes it as it is.
  DialogOutcome volumeDialog(const VolumeDialogView& view, int32_t (&positions)[3],
                             VolumeSlidersChanged changed, void* context, MessageQueue& queue) override;
  // The list dialog the same way: text "ITEM" chooses that item and OK (an
  // unknown item keeps the choice); answer no cancels, another answer is OK.
  DialogOutcome listDialog(const ListDialogView& view, size_t& selected, MessageQueue& queue) override;

  // What the window shows: bottom-up 24-bit rows, as the display surface.
  FrameView windowPicture() const;
  bool writeScreenshot(const std::string& pngPath) const;

  struct BoxRecord {
    std::string caption; // CP932
    std::string text;    // CP932
    BoxButtons buttons = BoxButtons::Ok;
    BoxAnswer answer = BoxAnswer::Ok;
  };
  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  // Every input dialog answered, in order.
  struct DialogRecord {
    std::string caption; // CP932
    std::string prompt;  // CP932
    std::string answer;  // CP932
    bool cancellable = false;
    int width = 0; // outer size in pixels at 96 per inch
    int height = 0;
  };
  const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
  // The save/load dialog closes at once, or takes an "answer ok" that is next.
  void saveLoadDialog(bool saveMode, MessageQueue& queue) override;
  // Every save/load dialog shown: its caption and OK button (CP932).
  struct SaveLoadDialogRecord {
    std::string caption;
    std::string okButton;
  };
  const std::vector<SaveLoadDialogRecord>& saveLoadDialogs() const { return saveLoadDialogs_; }
  const std::string& title() const { return title_; }
  bool windowShown() const { return shown_; }
  bool windowOpen() const { return windowOpen_; }
  // The pointer the engine set last; nullptr for the standard arrow.
  const PointerImage* mousePointer() const { return customPointer_ ? &pointer_ : nullptr; }
  // The menu bar as the window last got it, whether it is shown, and the screen mode.
  const MenuBar& menuBar() const { return menuBar_; }
  bool menuBarShown() const { return menuBarShown_; }
  bool fullScreen() const { return fullScreen_; }
  // The next count changes of the screen mode fail, as a display that refuses them.
  void failFullScreenChanges(int count) { fullScreenFailures_ = count; }
  // Input events that have not fired yet.
  size_t eventsLeft() const { return events_.size() - nextEvent_; }

 private:
  // Time since the start in nanoseconds, virtual or wall. Input timing and the
  // idle limit are measured on it, so that whole-millisecond rounding never
  // makes an interval come out short.
  uint64_t elapsedNs() const;
  void fireDueEvents();
  bool due(const InputEvent& event);
  void fire(const InputEvent& event);
  void checkIdle();
  // Nanoseconds of the virtual clock at which the next timed input event or
  // the idle limit is due; UINT64_MAX when neither can come by itself.
  uint64_t nextDueNs() const;
  // The next answer word: fired and unused first, else the next answer event of the file.
  // When take is false, it is left in place.
  bool nextAnswer(std::string& word, bool take);
  // The next text or answer for a dialog (fired and unused first, else the next in the file), taken.
  bool takeDialogAnswer(InputKind& kind, std::string& utf8);

  HeadlessOptions options_;
  ClockedAudioSink audio_;
  uint64_t nextStatementAudioUs_ = 0; // statements pull the mix again from this virtual time on
  uint64_t virtualUs_ = 0;
  uint64_t realStartNs_ = 0;
  std::vector<InputEvent> events_;
  size_t nextEvent_ = 0;
  uint64_t lastEventNs_ = 0;      // when the previous event fired
  std::vector<Message> pending_;  // fired, not yet delivered to the queue
  int waitDepth_ = 0;             // player waits in progress (a menu may wait inside a click wait)
  uint64_t waitGeneration_ = 0;         // counts the player waits begun
  uint64_t generationAtLastEvent_ = 0;  // a 'wait' event needs a wait begun after the previous event
  uint64_t waitStartedNs_ = 0;
  bool idleReported_ = false;
  bool ctrlDown_ = false;
  bool leftDown_ = false;
  bool rightDown_ = false;
  int mouseX_ = 0;
  int mouseY_ = 0;
  bool customPointer_ = false;
  PointerImage pointer_;
  int width_ = 640;
  int height_ = 480;
  int stride_ = 0;
  std::vector<uint8_t> picture_;
  struct FiredReply {
    std::string text;
    uint64_t order = 0; // counts the replies fired, so that a dialog takes the first of either kind
  };
  std::vector<FiredReply> answers_; // fired answer words not used yet
  std::vector<FiredReply> texts_;   // fired texts (UTF-8) not used yet
  uint64_t firedReplies_ = 0;
  std::string title_;
  bool shown_ = false;
  bool windowOpen_ = false;
  std::vector<BoxRecord> boxes_;
  std::vector<std::string> browserAddresses_;
  std::vector<DialogRecord> dialogs_;
  std::vector<SaveLoadDialogRecord> saveLoadDialogs_;
  MenuBar menuBar_;
  bool menuBarShown_ = true;
  bool fullScreen_ = false;
  int fullScreenFailures_ = 0;
};
