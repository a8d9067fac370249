#pragma once
// The test backend: a virtual clock, scripted input, boxes written to standard
// error, and a copy of the window's picture for screenshots.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "platform/platform.h"

struct HeadlessOptions {
  bool realtime = false;         // follow the wall clock instead of the virtual one
  uint32_t idleLimitMs = 60000;  // end a run that waits for the player with no input left
  std::FILE* boxLog = stderr;    // where "box:" lines go (nullptr: nowhere)
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});

  // Input events, parsed from an input file (see input_script.h).
  void setInput(std::vector<InputEvent> events);

  uint32_t now() override;
  void sleep(uint32_t ms) override;
  void pollEvents(MessageQueue& queue) override;
  void playerWaitBegins() override;
  void playerWaitEnds() override;
  bool keyDown(int32_t key) override;
  bool isForeground() override { return true; }
  void cursorPosition(int& x, int& y) override;

  void createWindow(int width, int height) override;
  void resizeWindow(int width, int height) override;
  void showWindow() override { shown_ = true; }
  void destroyWindow() override { windowOpen_ = false; }
  void setTitle(std::string_view titleCp932) override { title_ = std::string(titleCp932); }
  void present(const FrameView& display, const PixelRect& rect) override;
  bool readWindow(uint8_t* pixels, int width, int height, int stride) override;
  BoxAnswer messageBox(std::string_view captionCp932, std::string_view textCp932, BoxButtons buttons,
                       BoxIcon icon) override;

  // What the window shows: bottom-up 24-bit rows, as the display surface.
  FrameView windowPicture() const;
  bool writeScreenshot(const std::string& pngPath) const;

  struct BoxRecord {
    std::string caption;  // CP932
    std::string text;     // CP932
  };
  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  const std::string& title() const { return title_; }
  bool windowShown() const { return shown_; }

 private:
  void fireDueEvents(MessageQueue* queue);
  void fire(const InputEvent& event, MessageQueue* queue);

  HeadlessOptions options_;
  uint32_t virtualNow_ = 0;
  uint64_t realStartMs_ = 0;
  std::vector<InputEvent> events_;
  size_t nextEvent_ = 0;
  uint32_t lastEventTime_ = 0;  // for events timed relative to the previous one
  std::vector<Message> pending_;  // fired, not yet delivered to the queue
  bool inPlayerWait_ = false;
  uint64_t waitGeneration_ = 0;         // counts the player waits begun
  uint64_t generationAtLastEvent_ = 0;  // a 'wait' event needs a wait begun after the last event
  uint32_t waitStartedAt_ = 0;
  bool idleReported_ = false;
  bool ctrlDown_ = false;
  bool leftDown_ = false;
  bool rightDown_ = false;
  int mouseX_ = 0;
  int mouseY_ = 0;
  int width_ = 640;
  int height_ = 480;
  int stride_ = 0;
  std::vector<uint8_t> picture_;
  std::vector<std::string> answers_;  // "yes", "no", "ok", queued by answer events
  std::vector<std::string> texts_;    // queued by text events for input dialogs
  std::string title_;
  bool shown_ = false;
  bool windowOpen_ = false;
  std::vector<BoxRecord> boxes_;
};
