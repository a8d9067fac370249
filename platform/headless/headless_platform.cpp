/*
 * Stands in for a screen, a player and a sound device. Time comes from a counter or the wall
 * clock, and sleeps and statement yields follow one order: pull audio up to the new time, fire due
 * events, check the idle limit. Events fire strictly in list order, so one that is not due holds
 * back those behind it. A fired event becomes messages in pending_, which pollEvents hands over,
 * or a reply kept for a box or dialog, which may also take replies from further ahead. Presented
 * frames go into picture_, which screenshots and window reads use.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/box_log.h"
#include "platform/encoding.h"
#include "platform/png_file.h"
#include "platform/termination_signals.h"

namespace {
constexpr uint64_t kNsPerMs = 1000000;
// Statements run back to back pull the mix in pieces of about 6 ms, not a frame at a time.
constexpr uint64_t kStatementAudioFrames = 256;
// The virtual time of those frames: the clock is not even looked at before it has passed.
constexpr uint64_t kStatementAudioUs = kStatementAudioFrames * 1000000 / kAudioRate;

// The steady clock never runs backwards, so a change of the system time cannot upset the unsigned
// differences taken from it.
uint64_t WallNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

// Sizing the picture here gives screenshots and windowPicture something valid before createWindow
// is called.
HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(options), realStartNs_(WallNs()) {
  resizeWindow(640, 480);
}

// Only the position in the list starts over. The clock and the time of the last fired event go on,
// so At times still count from the platform's construction.
void HeadlessPlatform::setInput(std::vector<InputEvent> events) {
  events_ = std::move(events);
  nextEvent_ = 0;
}

uint64_t HeadlessPlatform::elapsedNs() const {
  if (options_.realtime) return WallNs() - realStartNs_;
  return virtualUs_ * 1000;
}

// Rounds down, so 1999 us reads as 1 ms, and wraps after about 49.7 days. Event timing uses
// elapsedNs instead.
uint32_t HeadlessPlatform::now() { return static_cast<uint32_t>(elapsedNs() / kNsPerMs); }

void HeadlessPlatform::sleep(uint32_t ms) {
  if (!options_.realtime)
    virtualUs_ += uint64_t{std::max<uint32_t>(ms, 1)} * 1000;
  else if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // The whole sleep has passed by now: in a virtual sleep from 0 to 20 ms, an event due at 5 ms
  // fires at 20 ms. Callers that want it on time limit the sleep with longestIdleSleep.
  AdvanceAudioSink(audio_, elapsedNs());
  fireDueEvents();
  checkIdle();
}

uint32_t HeadlessPlatform::longestIdleSleep() {
  constexpr uint32_t kRealtimeSliceMs = 10;
  if (options_.realtime) return kRealtimeSliceMs;
  // Messages are ready for delivery, so the caller should poll at once.
  if (!pending_.empty()) return 0;
  const uint64_t due = nextDueNs(), at = elapsedNs();
  if (due == UINT64_MAX) return UINT32_MAX;
  if (due <= at) return 0;
  // Rounds up: with 1.5 ms to go the sleep is 2 ms. Rounding down would wake the caller just
  // before the event is due.
  return uint32_t(std::min<uint64_t>((due - at + kNsPerMs - 1) / kNsPerMs, UINT32_MAX));
}

uint32_t HeadlessPlatform::unseenFramesMs() {
  if (!options_.skipUnseenFrames || options_.realtime || !pending_.empty()) return 0;
  const uint64_t due = nextDueNs(), at = elapsedNs();
  if (due == UINT64_MAX) return UINT32_MAX;
  // Rounds down, unlike longestIdleSleep: with 1.5 ms to go only 1 ms may be skipped, so the skip
  // never passes the event.
  return due <= at ? 0 : uint32_t(std::min<uint64_t>((due - at) / kNsPerMs, UINT32_MAX));
}

uint64_t HeadlessPlatform::nextDueNs() const {
  if (nextEvent_ < events_.size()) {
    const InputEvent& e = events_[nextEvent_];
    switch (e.timing) {
    case InputTiming::At: return e.time * kNsPerMs;
    case InputTiming::After: return lastEventNs_ + e.time * kNsPerMs;
    case InputTiming::OnWait:
      // Fires as soon as a wait for the player has begun, whatever the time.
      if (waitDepth_ > 0 && waitGeneration_ > generationAtLastEvent_) return 0;
      break;
    }
  }
  // With no timed event left, a wait for the player ends at the idle limit.
  const bool timedEventLeft =
      nextEvent_ < events_.size() && events_[nextEvent_].timing != InputTiming::OnWait;
  // These conditions and the sum must match checkIdle, or waits would sleep to a time at which
  // nothing happens. With a wait begun at 2 s, the last event at 5 s and a limit of 60 s, the
  // result is 65 s.
  if (waitDepth_ > 0 && !idleReported_ && !timedEventLeft)
    return std::max(waitStartedNs_, lastEventNs_) + uint64_t(options_.idleLimitMs) * kNsPerMs;
  return UINT64_MAX;
}

void HeadlessPlatform::yieldStatement() {
  // In real time the wall clock has moved on by itself.
  if (!options_.realtime) virtualUs_ += kStatementCostUs;
  // At 10 us a statement, hundreds of statements pass between two pulls on the virtual clock. In
  // real time the sink is asked at each yield, as virtualUs_ does not move there.
  if (options_.realtime || virtualUs_ >= nextStatementAudioUs_) {
    AdvanceAudioSink(audio_, elapsedNs(), kStatementAudioFrames);
    nextStatementAudioUs_ = virtualUs_ + kStatementAudioUs;
  }
  fireDueEvents();
  checkIdle();
}

void HeadlessPlatform::openAudio(AudioPull pull, void* context) {
  // Frames due before the stream opened were silence.
  AdvanceAudioSink(audio_, elapsedNs());
  audio_.pull = pull;
  audio_.context = context;
}

void HeadlessPlatform::closeAudio() {
  // The stream must deliver its frames up to now before the callback is cleared, or the end of its
  // sound would be lost.
  AdvanceAudioSink(audio_, elapsedNs());
  audio_.pull = nullptr;
  audio_.context = nullptr;
}

bool HeadlessPlatform::finishAudioCapture(std::string& error) {
  AdvanceAudioSink(audio_, elapsedNs());
  return FinishAudioCapture(audio_, error);
}

void HeadlessPlatform::pollEvents(MessageQueue& queue) {
  fireDueEvents();
  checkIdle();
  // Messages keep the order in which they fired, and a termination signal is queued behind them.
  for (const Message& m : pending_)
    queue.post(m);
  pending_.clear();
  if (TakeTerminationSignal()) queue.post(Message{MsgId::Terminate});
}

void HeadlessPlatform::playerWaitBegins() {
  // Timed events already due happened before this wait; only then does the wait begin.
  fireDueEvents();
  ++waitDepth_;
  ++waitGeneration_;
  waitStartedNs_ = elapsedNs();
  // The raised depth and generation now let a 'wait' event at the head of the list fire at once,
  // without any time passing.
  fireDueEvents();
}

void HeadlessPlatform::playerWaitEnds() {
  // An end without a begin is ignored, which keeps the depth from going negative.
  if (waitDepth_ == 0) return;
  // An outer wait goes on: its idle time counts from here.
  if (--waitDepth_ > 0) waitStartedNs_ = elapsedNs();
}

void HeadlessPlatform::checkIdle() {
  // Undelivered messages count as input, so the limit is not reported before the engine has had
  // them.
  if (waitDepth_ == 0 || idleReported_ || !pending_.empty()) return;
  // A 'wait' event cannot fire before another wait begins, so while the engine
  // waits only a timed event can still bring input.
  if (nextEvent_ < events_.size() && events_[nextEvent_].timing != InputTiming::OnWait) return;
  const uint64_t since = std::max(waitStartedNs_, lastEventNs_);
  if (elapsedNs() - since < options_.idleLimitMs * kNsPerMs) return;
  // Nothing sets this back, so one platform object reports the idle limit at most once, however
  // many waits follow.
  idleReported_ = true;
  pending_.push_back(Message{MsgId::IdleQuit, 0, 0, 0});
}

bool HeadlessPlatform::due(const InputEvent& e) {
  switch (e.timing) {
    case InputTiming::At: return elapsedNs() >= e.time * kNsPerMs;
    case InputTiming::After: return elapsedNs() - lastEventNs_ >= e.time * kNsPerMs;
    // Each 'wait' event uses up the current wait: if one fires in generation 1,
    // generationAtLastEvent_ becomes 1 and the next needs generation 2. Two in a row therefore
    // answer two separate waits.
    case InputTiming::OnWait: return waitDepth_ > 0 && waitGeneration_ > generationAtLastEvent_;
  }
  return false;
}

void HeadlessPlatform::fireDueEvents() {
  while (nextEvent_ < events_.size() && due(events_[nextEvent_])) {
    // The index moves on before the event fires, so a reply stored by fire is not found a second
    // time by the searches that start at nextEvent_.
    const InputEvent& e = events_[nextEvent_++];
    // This is the time of firing, not the time it was due. An event due at 100 ms but fired at 130
    // ms puts a following After event of 50 ms at 180 ms.
    lastEventNs_ = elapsedNs();
    generationAtLastEvent_ = waitGeneration_;
    fire(e);
  }
}

void HeadlessPlatform::fire(const InputEvent& e) {
  // Takes the mouse position at the moment of the call, so moveTo sets the new position before it
  // posts.
  auto post = [&](MsgId id, int32_t param = 0) { pending_.push_back(Message{id, mouseX_, mouseY_, param}); };
  auto moveTo = [&] {
    mouseX_ = e.x;
    mouseY_ = e.y;
    post(MsgId::MouseMove);
  };
  switch (e.kind) {
  case InputKind::Move: moveTo(); break;
  case InputKind::Click:
  case InputKind::RightClick: {
    const bool left = e.kind == InputKind::Click;
    moveTo();
    // Both halves are posted together and leftDown_ stays as it was, so keyDown does not report a
    // click. Down and Up events hold the button over time.
    post(left ? MsgId::LButtonDown : MsgId::RButtonDown);
    post(left ? MsgId::LButtonUp : MsgId::RButtonUp);
    break;
  }
  case InputKind::Down:
    moveTo();
    leftDown_ = true;
    post(MsgId::LButtonDown);
    break;
  case InputKind::Up:
    moveTo();
    leftDown_ = false;
    post(MsgId::LButtonUp);
    break;
  case InputKind::Wheel: post(MsgId::MouseWheel, e.value); break;
  case InputKind::Key: {
    const int32_t code = e.value;
    // The order is key down, character, key up: a key event with text "a" posts KeyDown, Char 97
    // and KeyUp.
    post(MsgId::KeyDown, code);
    // A printable key and space, enter, escape, tab and backspace also type a character.
    if (e.text.size() == 1)
      post(MsgId::Char, static_cast<unsigned char>(e.text[0]));
    else if (code == kKeySpace || code == kKeyEnter || code == kKeyEscape || code == kKeyTab ||
             code == kKeyBackspace)
      post(MsgId::Char, code);
    post(MsgId::KeyUp, code);
    break;
  }
  case InputKind::Ctrl:
    // The state lasts until the next Ctrl event, so keyDown can report the key as held over many
    // polls.
    ctrlDown_ = e.value != 0;
    post(ctrlDown_ ? MsgId::KeyDown : MsgId::KeyUp, kKeyControl);
    break;
  case InputKind::Menu: post(MsgId::Command, e.value); break;
  case InputKind::Answer: answers_.push_back(FiredReply{e.text, firedReplies_++}); break;
  case InputKind::Text: texts_.push_back(FiredReply{e.text, firedReplies_++}); break;
  case InputKind::Screenshot:
    // The picture is taken as it stands at this moment. A screenshot firing together with a click
    // shows the frame before the engine has seen that click. A failure is reported and the run
    // goes on.
    if (!writeScreenshot(e.text) && options_.diagnostics)
      std::fprintf(options_.diagnostics, "orvn: input line %d: cannot write screenshot %s\n", e.line,
                   e.text.c_str());
    break;
  case InputKind::Close: post(MsgId::Close); break;
  case InputKind::Post: post(MsgId::User, e.value); break;
  }
}

bool HeadlessPlatform::keyDown(int32_t key) {
  if (key == kKeyControl) return ctrlDown_;
  if (key == kMouseLeft) return leftDown_;
  if (key == kMouseRight) return rightDown_;
  return false;
}

void HeadlessPlatform::cursorPosition(int& x, int& y) {
  x = mouseX_;
  y = mouseY_;
}

void HeadlessPlatform::setMousePointer(const PointerImage* image) {
  customPointer_ = image != nullptr;
  if (image) pointer_ = *image;
}

void HeadlessPlatform::createWindow(int width, int height) {
  windowOpen_ = true;
  resizeWindow(width, height);
}

void HeadlessPlatform::resizeWindow(int width, int height) {
  width_ = width;
  height_ = height;
  // Rows of 3 bytes a pixel are padded to a multiple of 4: width 640 gives 1920, and width 641
  // needs 1923 bytes and gives 1924.
  stride_ = ((width * 24 + 31) / 32) * 4;
  picture_.assign(static_cast<size_t>(stride_) * height, 0);
}

void HeadlessPlatform::present(const FrameView& display, const PixelRect& rect) {
  // A display of another size replaces the picture with a black one, so only the part inside rect
  // is filled afterwards.
  if (display.width != width_ || display.height != height_) resizeWindow(display.width, display.height);
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, width_), y1 = std::min(rect.y + rect.height, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    // Rows are stored bottom-up: y = 0 in a 480-line picture is row 479. The heights are equal by
    // now, so one row number serves both buffers.
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    std::memcpy(picture_.data() + row * stride_ + 3 * x0, display.pixels + row * display.stride + 3 * x0,
                static_cast<size_t>(x1 - x0) * 3);
  }
}

bool HeadlessPlatform::readWindow(uint8_t* pixels, int width, int height, int stride) {
  if (picture_.empty()) return false;
  // The two pictures are aligned at their top left corners, each row counted from its own height.
  // Pixels of the target beyond the window are left untouched.
  const int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels + static_cast<size_t>(height - 1 - y) * stride,
                picture_.data() + static_cast<size_t>(height_ - 1 - y) * stride_,
                static_cast<size_t>(std::max(w, 0)) * 3);
  return true;
}

bool HeadlessPlatform::nextAnswer(std::string& word, bool take) {
  if (!answers_.empty()) {
    word = answers_.front().text;
    if (take) answers_.erase(answers_.begin());
    return true;
  }
  // No fired answer is waiting, so the search goes ahead to events not yet due: the box returns at
  // once and gives the clock no chance to reach them.
  for (size_t i = nextEvent_; i < events_.size(); ++i) {
    if (events_[i].kind != InputKind::Answer) continue;
    word = events_[i].text;
    // The removed event lies at or after nextEvent_, so that index stays valid. It never fires, so
    // a following After event counts from the last event that did.
    if (take) events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

BoxAnswer HeadlessPlatform::messageBox(std::string_view captionCp932, std::string_view textCp932,
                                       BoxButtons buttons, BoxIcon) {
  WriteBoxLogLine(options_.boxLog, captionCp932, textCp932);
  BoxAnswer answer = BoxAnswer::Ok;
  std::string word;
  if (buttons == BoxButtons::Ok) {
    // An "answer ok" meant for this box is used up; a yes or no is kept for a later Yes/No box.
    if (nextAnswer(word, false) && word == "ok") nextAnswer(word, true);
  } else {
    // Only the word "no" gives No; any other word, or no answer left, gives Yes. The word is used
    // up in each case.
    answer = nextAnswer(word, true) && word == "no" ? BoxAnswer::No : BoxAnswer::Yes;
  }
  boxes_.push_back(BoxRecord{std::string(captionCp932), std::string(textCp932), buttons, answer});
  return answer;
}

bool HeadlessPlatform::setFullScreen(bool on) {
  // An injected failure leaves fullScreen_ at its earlier value.
  if (fullScreenFailures_ > 0) {
    --fullScreenFailures_;
    return false;
  }
  fullScreen_ = on;
  return true;
}

bool HeadlessPlatform::takeTextAnswer(std::string& cp932) {
  std::string utf8;
  if (!texts_.empty()) {
    utf8 = texts_.front().text;
    texts_.erase(texts_.begin());
  } else {
    auto it = std::find_if(events_.begin() + static_cast<std::ptrdiff_t>(nextEvent_), events_.end(),
                           [](const InputEvent& e) { return e.kind == InputKind::Text; });
    // The caller's string is not changed when no text is left.
    if (it == events_.end()) return false;
    utf8 = it->text;
    events_.erase(it);
  }
  cp932 = Utf8ToCp932(utf8);
  return true;
}

DialogOutcome HeadlessPlatform::inputDialog(const InputDialogView& view, std::string& textCp932,
                                            MessageQueue&) {
  // Nothing is recorded for an unanswered dialog, so asking again later adds no duplicate to
  // dialogs_.
  if (!takeTextAnswer(textCp932)) return DialogOutcome::Unanswered;
  dialogs_.push_back(DialogRecord{std::string(view.captionCp932), std::string(view.promptCp932), textCp932,
                                  view.cancellable, view.width, view.height});
  return DialogOutcome::Confirmed;
}

void HeadlessPlatform::saveLoadDialog(bool saveMode, MessageQueue&) {
  std::string word;
  // Only an "ok" is used up; another word stays for a later box.
  if (nextAnswer(word, false) && word == "ok") nextAnswer(word, true);
  saveLoadDialogs_.push_back(SaveLoadDialogRecord{Utf8ToCp932(saveMode ? "セーブメニュー" : "ロードメニュー"),
                                                  Utf8ToCp932(saveMode ? "セーブ" : "ロード")});
}

bool HeadlessPlatform::takeDialogAnswer(InputKind& kind, std::string& utf8) {
  // Of the fired replies, the one that fired first.
  const bool text = !texts_.empty() && (answers_.empty() || texts_.front().order < answers_.front().order);
  // The lower order number wins: a text numbered 4 waits behind an answer numbered 2. When neither
  // kind has fired, this is the empty answers_ and the search goes on in events_.
  std::vector<FiredReply>& fired = text ? texts_ : answers_;
  if (!fired.empty()) {
    kind = text ? InputKind::Text : InputKind::Answer;
    utf8 = fired.front().text;
    fired.erase(fired.begin());
    return true;
  }
  auto it = std::find_if(events_.begin() + static_cast<std::ptrdiff_t>(nextEvent_), events_.end(),
                         [](const InputEvent& e) { return e.kind == InputKind::Text || e.kind == InputKind::Answer; });
  if (it == events_.end()) return false;
  kind = it->kind;
  utf8 = it->text;
  events_.erase(it);
  return true;
}

DialogOutcome HeadlessPlatform::volumeDialog(const VolumeDialogView& view, int32_t (&positions)[3],
                                             VolumeSlidersChanged changed, void* context, MessageQueue&) {
  InputKind kind = InputKind::Text;
  std::string utf8;
  if (!takeDialogAnswer(kind, utf8)) return DialogOutcome::Unanswered;
  if (kind == InputKind::Text) {
    // "VOICE,SE,BGM" as the volume commands write them (100 full, 0 silent); a
    // missing or unreadable field leaves its slider where it is.
    const char* p = utf8.c_str();
    for (int i = 0; i < 3 && *p; ++i) {
      char* end = nullptr;
      const long volume = std::strtol(p, &end, 10);
      // Slider positions run against the volume. "80,,30" sets the first to 20, leaves the second
      // and sets the third to 70; a volume of 150 is limited to 100 and gives 0.
      if (end != p) positions[i] = int32_t(100 - std::clamp<long>(volume, 0, 100));
      p = end;
      while (*p && *p != ',')
        ++p;
      if (*p == ',') ++p;
    }
    // Called once for a text, even when no field could be read; an answer event does not call it.
    changed(context, positions);
  }
  dialogs_.push_back(DialogRecord{std::string(view.captionCp932), std::string(), Utf8ToCp932(utf8), true, 0, 0});
  return DialogOutcome::Cancelled;
}

DialogOutcome HeadlessPlatform::listDialog(const ListDialogView& view, size_t& selected, MessageQueue&) {
  InputKind kind = InputKind::Text;
  std::string utf8;
  if (!takeDialogAnswer(kind, utf8)) return DialogOutcome::Unanswered;
  dialogs_.push_back(DialogRecord{std::string(view.captionCp932), std::string(), Utf8ToCp932(utf8), true, 0, 0});
  if (kind == InputKind::Answer) return utf8 == "no" ? DialogOutcome::Cancelled : DialogOutcome::Confirmed;
  // The item of that text is chosen; a text no item has leaves the choice as it is.
  const std::string cp932 = Utf8ToCp932(utf8);
  // The loop does not stop at a match, so of several items with the same text the last is
  // selected.
  for (size_t i = 0; i < view.itemCount; ++i)
    if (view.itemsCp932[i] == cp932) selected = i;
  return DialogOutcome::Confirmed;
}

// The view points into picture_ and holds no copy, so it must not be used after the window is
// resized or a frame of another size is presented.
FrameView HeadlessPlatform::windowPicture() const {
  return FrameView{picture_.data(), width_, height_, stride_};
}

bool HeadlessPlatform::writeScreenshot(const std::string& pngPath) const {
  return WritePng(pngPath, windowPicture());
}

bool HeadlessPlatform::openInBrowser(const std::string& addressUtf8, const std::string&) {
  browserAddresses_.push_back(addressUtf8);
  if (options_.boxLog) {
    // One line whatever the address holds.
    std::string line = "ie: ";
    // A line feed becomes \n and a backslash is doubled, so a backslash followed by n in the
    // address can still be told from a real line feed.
    for (char c : addressUtf8)
      line += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::fprintf(options_.boxLog, "%s\n", line.c_str());
    std::fflush(options_.boxLog);
  }
  return true;
}
