#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/encoding.h"
#include "platform/png_file.h"

namespace {
uint64_t WallMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(options), realStartMs_(WallMs()) {
  createWindow(640, 480);
  windowOpen_ = false;
}

void HeadlessPlatform::setInput(std::vector<InputEvent> events) {
  events_ = std::move(events);
  nextEvent_ = 0;
}

uint32_t HeadlessPlatform::now() {
  if (options_.realtime) return static_cast<uint32_t>(WallMs() - realStartMs_);
  return virtualNow_;
}

void HeadlessPlatform::sleep(uint32_t ms) {
  if (options_.realtime)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else
    virtualNow_ += std::max<uint32_t>(ms, 1);
  fireDueEvents(nullptr);
  const bool inputLeft = nextEvent_ < events_.size() || !pending_.empty();
  const uint32_t idleSince = std::max(waitStartedAt_, lastEventTime_);
  if (inPlayerWait_ && !inputLeft && !idleReported_ && now() - idleSince >= options_.idleLimitMs) {
    idleReported_ = true;
    pending_.push_back(Message{MsgId::IdleQuit, 0, 0, 0});
  }
}

void HeadlessPlatform::pollEvents(MessageQueue& queue) {
  fireDueEvents(nullptr);
  for (const Message& m : pending_) queue.post(m);
  pending_.clear();
}

void HeadlessPlatform::playerWaitBegins() {
  inPlayerWait_ = true;
  waitStartedAt_ = now();
  ++waitGeneration_;
  fireDueEvents(nullptr);
}

void HeadlessPlatform::playerWaitEnds() { inPlayerWait_ = false; }

void HeadlessPlatform::fireDueEvents(MessageQueue* queue) {
  while (nextEvent_ < events_.size()) {
    const InputEvent& e = events_[nextEvent_];
    bool due = false;
    switch (e.timing) {
      case InputTiming::At: due = now() >= e.time; break;
      case InputTiming::After: due = now() >= lastEventTime_ + e.time; break;
      case InputTiming::OnWait: due = waitGeneration_ > generationAtLastEvent_; break;
    }
    if (!due) return;
    ++nextEvent_;
    lastEventTime_ = now();
    generationAtLastEvent_ = waitGeneration_;
    fire(e, queue);
  }
}

void HeadlessPlatform::fire(const InputEvent& e, MessageQueue* queue) {
  auto post = [&](MsgId id, int32_t param = 0) {
    Message m{id, mouseX_, mouseY_, param};
    if (queue)
      queue->post(m);
    else
      pending_.push_back(m);
  };
  switch (e.kind) {
    case InputKind::Move:
      mouseX_ = e.x, mouseY_ = e.y;
      post(MsgId::MouseMove);
      break;
    case InputKind::Click:
    case InputKind::RightClick: {
      const bool left = e.kind == InputKind::Click;
      mouseX_ = e.x, mouseY_ = e.y;
      post(MsgId::MouseMove);
      post(left ? MsgId::LButtonDown : MsgId::RButtonDown);
      post(left ? MsgId::LButtonUp : MsgId::RButtonUp);
      break;
    }
    case InputKind::Down:
      mouseX_ = e.x, mouseY_ = e.y;
      leftDown_ = true;
      post(MsgId::MouseMove);
      post(MsgId::LButtonDown);
      break;
    case InputKind::Up:
      mouseX_ = e.x, mouseY_ = e.y;
      leftDown_ = false;
      post(MsgId::MouseMove);
      post(MsgId::LButtonUp);
      break;
    case InputKind::Wheel: post(MsgId::MouseWheel, e.value); break;
    case InputKind::Key: {
      const int32_t code = (e.value >= 'a' && e.value <= 'z') ? e.value - 'a' + 'A' : e.value;
      post(MsgId::KeyDown, code);
      if (e.text.size() == 1 || code == kKeyEnter || code == kKeySpace || code == kKeyEscape)
        post(MsgId::Char, e.text.size() == 1 ? static_cast<unsigned char>(e.text[0]) : code);
      post(MsgId::KeyUp, code);
      break;
    }
    case InputKind::Ctrl:
      ctrlDown_ = e.value != 0;
      post(ctrlDown_ ? MsgId::KeyDown : MsgId::KeyUp, kKeyControl);
      break;
    case InputKind::Menu: post(MsgId::Command, e.value); break;
    case InputKind::Answer: answers_.push_back(e.text); break;
    case InputKind::Text: texts_.push_back(e.text); break;
    case InputKind::Screenshot: writeScreenshot(e.text); break;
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

void HeadlessPlatform::createWindow(int width, int height) {
  windowOpen_ = true;
  resizeWindow(width, height);
}

void HeadlessPlatform::resizeWindow(int width, int height) {
  width_ = width;
  height_ = height;
  stride_ = ((width * 24 + 31) / 32) * 4;
  picture_.assign(static_cast<size_t>(stride_) * height, 0);
}

void HeadlessPlatform::present(const FrameView& display, const PixelRect& rect) {
  if (display.width != width_ || display.height != height_) resizeWindow(display.width, display.height);
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, width_), y1 = std::min(rect.y + rect.height, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    std::memcpy(picture_.data() + row * stride_ + 3 * x0, display.pixels + row * display.stride + 3 * x0,
                static_cast<size_t>(x1 - x0) * 3);
  }
}

bool HeadlessPlatform::readWindow(uint8_t* pixels, int width, int height, int stride) {
  if (picture_.empty()) return false;
  const int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels + static_cast<size_t>(height - 1 - y) * stride,
                picture_.data() + static_cast<size_t>(height_ - 1 - y) * stride_, static_cast<size_t>(std::max(w, 0)) * 3);
  return true;
}

BoxAnswer HeadlessPlatform::messageBox(std::string_view captionCp932, std::string_view textCp932, BoxButtons buttons,
                                       BoxIcon) {
  boxes_.push_back(BoxRecord{std::string(captionCp932), std::string(textCp932)});
  if (options_.boxLog) {
    std::string line = "box: " + Cp932ToLogText(captionCp932) + "\t" + Cp932ToLogText(textCp932) + "\n";
    std::fputs(line.c_str(), options_.boxLog);
    std::fflush(options_.boxLog);
  }
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  // A Yes/No box takes the next answer event: one already fired, else the next one in the file.
  std::string answer;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.erase(answers_.begin());
  } else {
    for (size_t i = nextEvent_; i < events_.size(); ++i) {
      if (events_[i].kind == InputKind::Answer) {
        answer = events_[i].text;
        events_.erase(events_.begin() + static_cast<long>(i));
        break;
      }
    }
  }
  return answer == "no" ? BoxAnswer::No : BoxAnswer::Yes;
}

FrameView HeadlessPlatform::windowPicture() const { return FrameView{picture_.data(), width_, height_, stride_}; }

bool HeadlessPlatform::writeScreenshot(const std::string& pngPath) const { return WritePng(pngPath, windowPicture()); }
