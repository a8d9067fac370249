#include "platform/sdl/sdl_platform.h"

#include "platform/process_launch.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/box_log.h"
#include "platform/encoding.h"
#include "platform/png_file.h"
#include "platform/termination_signals.h"
#include "platform/sdl/window_manager.h"

namespace {

int32_t KeyCode(SDL_Keycode key) {
  switch (key) {
  case SDLK_BACKSPACE: return kKeyBackspace;
  case SDLK_TAB: return kKeyTab;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return kKeyEnter;
  case SDLK_LSHIFT:
  case SDLK_RSHIFT: return kKeyShift;
  case SDLK_LCTRL:
  case SDLK_RCTRL: return kKeyControl;
  case SDLK_ESCAPE: return kKeyEscape;
  case SDLK_SPACE: return kKeySpace;
  case SDLK_PAGEUP: return kKeyPageUp;
  case SDLK_PAGEDOWN: return kKeyPageDown;
  case SDLK_LEFT: return kKeyLeft;
  case SDLK_UP: return kKeyUp;
  case SDLK_RIGHT: return kKeyRight;
  case SDLK_DOWN: return kKeyDown;
  default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) return kKeyF1 + (key - SDLK_F1);
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key > 32 && key < 127) return key;
  return 0;
}

// SDL falls back to a driver that shows nothing when no display opens. Such a
// driver counts as a display only when SDL_VIDEODRIVER (a comma-separated
// list) names it, as tests and automation do.
bool ShowsNothingUnasked() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (!current) return true;
  bool invisible = false;
  for (const char* name : {"offscreen", "dummy", "evdev"}) invisible |= SDL_strcasecmp(current, name) == 0;
  if (!invisible) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  std::string_view list = asked ? asked : "";
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (name.size() == std::strlen(current) && SDL_strncasecmp(name.data(), current, name.size()) == 0)
      return false;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return true;
}

}  // namespace

SdlPlatform::SdlPlatform(SdlOptions options) : options_(options) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SIGINT, SIGTERM and SIGHUP are the program's own (platform/termination_signals);
  // the window's close button is the player's close request, reported once
  // (not again as a quit).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Whole-number scaling keeps every game pixel a sharp square.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  ok_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0;
  // Controllers are the player's too; the window plays without them when they cannot start.
  if (ok_) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (ok_ && ShowsNothingUnasked()) {
    SDL_Quit();
    ok_ = false;
  }
}

uint32_t SdlPlatform::tickCount() {
  // The boot-time clock also counts the time the machine was suspended.
#ifdef CLOCK_BOOTTIME
  constexpr clockid_t kSinceBoot = CLOCK_BOOTTIME;
#else
  constexpr clockid_t kSinceBoot = CLOCK_MONOTONIC;
#endif
  timespec t{};
  clock_gettime(kSinceBoot, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000ull + t.tv_nsec / 1000000);
}

SdlPlatform::~SdlPlatform() {
  CloseSdlAudio(audio_);
  destroyWindow();
  if (cursor_) SDL_FreeCursor(cursor_);
  if (ok_) SDL_Quit();
}

uint32_t SdlPlatform::now() { return SDL_GetTicks(); }

void SdlPlatform::sleep(uint32_t ms) {
  flush();
  AdvanceSilentAudio(audio_);
  // A zero wait only gives the processor away: a real sleep of zero still costs
  // a timer round trip of about a tenth of a millisecond.
  if (ms == 0)
    std::this_thread::yield();
  else
    SDL_Delay(ms);
}

void SdlPlatform::yieldStatement() {
  // Statements run back to back; about once a millisecond the window gets its
  // turn: the last copies are shown, the window system's requests answered (its
  // events stay queued for pollEvents) and other programs may run. Reading the
  // clock costs about as much as a short statement, so it is read once every
  // few statements.
  if (--statementsBeforeClock_ > 0) return;
  statementsBeforeClock_ = kStatementsPerClockRead;
  const auto t = std::chrono::steady_clock::now();
  if (t - lastWindowTurn_ < std::chrono::milliseconds(1)) return;
  lastWindowTurn_ = t;
  AdvanceSilentAudio(audio_);
  flush();
  if (ok_) SDL_PumpEvents();
  std::this_thread::yield();
}

int SdlPlatform::chooseScale(int width, int height) const {
  if (options_.scale > 0) return options_.scale;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  // Leave room for the window frame; the bar's rows depend on the window's width.
  for (int scale = (usable.w - 16) / width; scale > 1; --scale)
    if (scale * height + MenuBarHeight(menuBar_, scale * width) <= usable.h - 48) return scale;
  return 1;
}

void SdlPlatform::createWindow(int width, int height) {
  if (!ok_ || window_) return;
  width_ = width;
  height_ = height;
  scale_ = chooseScale(width, height);
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale_,
                             height * scale_, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return;
  // No vsync: the engine copies to the window many times a frame (text, effects)
  // and must not block on each copy.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  // Without its font the window has no menu bar; the game still runs.
  if (renderer_ && !StartMenuBar(menuBar_, window_, renderer_))
    std::fprintf(stderr, "orvn: the menu bar could not start (no Japanese font?)\n");
  resizeWindow(width, height);
}

void SdlPlatform::resizeWindow(int width, int height) {
  if (!window_) return;
  width_ = width;
  height_ = height;
  scale_ = chooseScale(width, height);
  fitWindowToPicture();
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                           width, height)
                       : nullptr;
  // Whole factors stay sharp; the fitted full-screen picture is smoothed.
  if (texture_) SDL_SetTextureScaleMode(texture_, fullScreen_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  mirror_.assign(static_cast<size_t>(width) * height * 3, 0);
  if (texture_) SDL_UpdateTexture(texture_, nullptr, mirror_.data(), width * 3);
  redraw();
  if (customPointer_) applyPointer();
}

void SdlPlatform::showWindow() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  redraw();
}

void SdlPlatform::fitWindowToPicture() {
  if (window_ && !fullScreen_)
    SDL_SetWindowSize(window_, width_ * scale_, height_ * scale_ + MenuBarHeight(menuBar_, width_ * scale_));
}

void SdlPlatform::destroyWindow() {
  StopMenuBar(menuBar_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlPlatform::setTitle(std::string_view titleCp932) {
  titleUtf8_ = Cp932ToUtf8(titleCp932);
  noticeShown_ = false;
  if (window_) SDL_SetWindowTitle(window_, titleUtf8_.c_str());
}

void SdlPlatform::present(const FrameView& display, const PixelRect& rect) {
  if (!window_) return;
  if (display.width != width_ || display.height != height_) resizeWindow(display.width, display.height);
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, width_), y1 = std::min(rect.y + rect.height, height_);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t rowBytes = static_cast<size_t>(width_) * 3;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = display.pixels + static_cast<size_t>(height_ - 1 - y) * display.stride + 3 * x0;
    std::memcpy(mirror_.data() + y * rowBytes + 3 * x0, src, static_cast<size_t>(x1 - x0) * 3);
  }
  if (texture_) {
    SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(texture_, &area, mirror_.data() + y0 * rowBytes + 3 * x0, static_cast<int>(rowBytes));
  }
  // Shown when the engine next waits or yields, so that many small copies cost one redraw.
  dirty_ = true;
}

void SdlPlatform::flush() {
  if (dirty_ || menuBar_.framesWanted > 0) redraw();
}

bool SdlPlatform::readWindow(uint8_t* pixels, int width, int height, int stride) {
  if (!window_ || mirror_.empty()) return false;
  const int w = std::min(width, width_), h = std::min(height, height_);
  const size_t rowBytes = static_cast<size_t>(width_) * 3;
  // The mirror is top-down; the picture bottom-up.
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels + static_cast<size_t>(height - 1 - y) * stride, mirror_.data() + y * rowBytes,
                static_cast<size_t>(std::max(w, 0)) * 3);
  return true;
}

void SdlPlatform::redraw(const std::function<void()>& overlay) {
  dirty_ = false;
  dialogOnScreen_ = false;
  if (!renderer_) return;
  const SDL_Rect target = pictureArea();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  DrawMenuBar(menuBar_, overlay);
  SDL_RenderPresent(renderer_);
}

SDL_Rect SdlPlatform::pictureArea() const {
  int outW = 0, outH = 0, winW = 0, winH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_GetWindowSize(window_, &winW, &winH);
  const int w = std::max(width_, 1), h = std::max(height_, 1);
  if (fullScreen_) {
    // The whole screen, the aspect kept, black bars where it does not fit.
    const double fit = std::min(double(outW) / w, double(outH) / h);
    const int pw = static_cast<int>(w * fit + 0.5), ph = static_cast<int>(h * fit + 0.5);
    return SDL_Rect{(outW - pw) / 2, (outH - ph) / 2, pw, ph};
  }
  // Below the bar: the largest whole factor that fits, centred in black.
  const int bar = winH ? MenuBarHeight(menuBar_, winW) * outH / winH : 0;
  const int fit = std::max(1, std::min(outW / w, (outH - bar) / h));
  return SDL_Rect{(outW - w * fit) / 2, bar + (outH - bar - h * fit) / 2, w * fit, h * fit};
}

void SdlPlatform::toGame(int wx, int wy, int& gx, int& gy) const {
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  // Mouse coordinates are in window points; the renderer may have more pixels.
  const double px = winW ? double(outW) / winW : 1.0, py = winH ? double(outH) / winH : 1.0;
  const SDL_Rect area = pictureArea();
  // Whole game pixels, rounded down also left of and above the picture.
  gx = static_cast<int>(std::floor((wx * px - area.x) * width_ / std::max(area.w, 1)));
  gy = static_cast<int>(std::floor((wy * py - area.y) * height_ / std::max(area.h, 1)));
}

void SdlPlatform::setMousePointer(const PointerImage* image) {
  customPointer_ = image != nullptr && image->width > 0 && image->height > 0;
  if (customPointer_) {
    pointerImage_ = *image;
    applyPointer();
    return;
  }
  pointerImage_ = PointerImage{};
  SDL_SetCursor(SDL_GetDefaultCursor());
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = nullptr;
}

void SdlPlatform::applyPointer() {
  if (!ok_) return;
  int outW = 0, outH = 0, winW = 0, winH = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  if (window_) SDL_GetWindowSize(window_, &winW, &winH);
  // The pointer grows with the picture, in window points.
  const int fit = renderer_ ? std::max(1, pictureArea().w / std::max(width_, 1)) : 1;
  const int points = winW > 0 && outW > winW ? std::max(1, fit * winW / outW) : fit;
  const PointerImage& p = pointerImage_;
  const int w = p.width * points, h = p.height * points;
  std::vector<uint8_t> scaled(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(&scaled[(static_cast<size_t>(y) * w + x) * 4],
                  &p.rgba[(static_cast<size_t>(y / points) * p.width + x / points) * 4], 4);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(scaled.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_Cursor* made = SDL_CreateColorCursor(surface, p.hotX * points, p.hotY * points);
  SDL_FreeSurface(surface);
  if (!made) return;
  SDL_SetCursor(made);
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = made;
}

void SdlPlatform::pollEvents(MessageQueue& queue) {
  if (!options_.recorder) return pollWindowEvents(queue);
  pollWindowEvents(recorded_);
  Message m;
  while (recorded_.take(m)) {
    RecordInputMessage(*options_.recorder, m, now());
    queue.post(m);
  }
}

void SdlPlatform::playerWaitBegins() {
  if (options_.recorder) RecordPlayerWait(*options_.recorder, now());
}

void SdlPlatform::playerWaitEnds() {
  if (options_.recorder) RecordPlayerWaitEnded(*options_.recorder);
}

void SdlPlatform::pollWindowEvents(MessageQueue& queue) {
  // Drawn first: what arrives while the window is drawn is still taken below,
  // not left for the next call.
  flush();
  if (TakeTerminationSignal()) queue.post(Message{MsgId::Terminate});
  SDL_Event e;
  int windowWidth = 0;
  if (window_) SDL_GetWindowSize(window_, &windowWidth, nullptr);
  while (SDL_PollEvent(&e)) {
    // What the player does on the menu bar is the bar's, not the game's.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      windowWidth = e.window.data1;
    if (MenuBarTakesEvent(menuBar_, e, windowWidth)) continue;
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && takePlayerKey(e, queue)) continue;
    if (takeControllerEvent(e, queue)) continue;
    switch (e.type) {
    case SDL_QUIT: queue.post(Message{MsgId::Close}); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        queue.post(Message{MsgId::Close});
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        redraw();
        queue.post(Message{MsgId::Paint});
      }
      break;
    case SDL_MOUSEMOTION:
      if (!renderer_) break;
      toGame(e.motion.x, e.motion.y, mouseX_, mouseY_);
      queue.post(Message{MsgId::MouseMove, mouseX_, mouseY_, 0});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!renderer_) break;
      toGame(e.button.x, e.button.y, mouseX_, mouseY_);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      MsgId id = MsgId::None;
      if (e.button.button == SDL_BUTTON_LEFT) id = down ? MsgId::LButtonDown : MsgId::LButtonUp;
      if (e.button.button == SDL_BUTTON_RIGHT) id = down ? MsgId::RButtonDown : MsgId::RButtonUp;
      if (id != MsgId::None) queue.post(Message{id, mouseX_, mouseY_, 0});
      break;
    }
    case SDL_MOUSEWHEEL: {
      const int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (delta) queue.post(Message{MsgId::MouseWheel, mouseX_, mouseY_, delta * 120});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int32_t code = KeyCode(e.key.keysym.sym);
      if (!code) break;
      queue.post(Message{e.type == SDL_KEYDOWN ? MsgId::KeyDown : MsgId::KeyUp, mouseX_, mouseY_, code});
      // Enter, Escape, Backspace and Tab produce no text input but are characters to the engine.
      if (e.type == SDL_KEYDOWN &&
          (code == kKeyEnter || code == kKeyEscape || code == kKeyBackspace || code == kKeyTab))
        queue.post(Message{MsgId::Char, mouseX_, mouseY_, code});
      break;
    }
    case SDL_TEXTINPUT: {
      // The text of Ctrl+plus or Ctrl+minus was the player's key, not typing.
      if (swallowText_ && e.text.text[1] == 0 && std::strchr("+=-", e.text.text[0])) {
        swallowText_ = false;
        break;
      }
      // Each CP932 byte arrives as one character message, lead byte first.
      for (unsigned char b : Utf8ToCp932(e.text.text))
        queue.post(Message{MsgId::Char, mouseX_, mouseY_, b});
      break;
    }
    default: break;
    }
  }
  // The game saw no pointer moves while a menu was open: once it closes, the
  // pointer's place (below the bar), so that the full-screen bar hides again
  // when the pointer is away from the top. Before the chosen commands, which
  // may place the pointer themselves.
  if (menuBar_.menuClosed) {
    menuBar_.menuClosed = false;
    const float x = menuBar_.pointerX, y = menuBar_.pointerY;
    if (renderer_ && y > -FLT_MAX && !PointerOnMenuBar(menuBar_, windowWidth, y)) {
      toGame(static_cast<int>(x), static_cast<int>(y), mouseX_, mouseY_);
      queue.post(Message{MsgId::MouseMove, mouseX_, mouseY_, 0});
    }
  }
  for (int32_t command : menuBar_.chosen)
    queue.post(Message{MsgId::Command, 0, 0, command});
  menuBar_.chosen.clear();
  glidePointer(queue);
  expireTitleNotice();
}

bool SdlPlatform::keyDown(int32_t key) {
  // The live state, as the asynchronous key state of the system: take what the
  // window system has reported so far (the events stay queued for pollEvents).
  SDL_PumpEvents();
  if (key == kMouseLeft && controllerLeft_) return true;
  if (key == kKeyControl && controllerSkip_) return true;
  if (key == kMouseLeft || key == kMouseRight) {
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    return buttons & SDL_BUTTON(key == kMouseLeft ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
  }
  if (key == kKeyControl) return SDL_GetModState() & KMOD_CTRL;
  if (key == kKeyShift) return SDL_GetModState() & KMOD_SHIFT;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
  switch (key) {
  case kKeyEnter: code = SDL_SCANCODE_RETURN; break;
  case kKeyEscape: code = SDL_SCANCODE_ESCAPE; break;
  case kKeySpace: code = SDL_SCANCODE_SPACE; break;
  case kKeyUp: code = SDL_SCANCODE_UP; break;
  case kKeyDown: code = SDL_SCANCODE_DOWN; break;
  case kKeyLeft: code = SDL_SCANCODE_LEFT; break;
  case kKeyRight: code = SDL_SCANCODE_RIGHT; break;
  default:
    if (key >= 'A' && key <= 'Z') code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'A'));
    break;
  }
  return code != SDL_SCANCODE_UNKNOWN && code < count && state[code];
}

bool SdlPlatform::isForeground() { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS); }

void SdlPlatform::cursorPosition(int& x, int& y) {
  x = mouseX_;
  y = mouseY_;
}

BoxAnswer SdlPlatform::messageBox(std::string_view captionCp932, std::string_view textCp932,
                                  BoxButtons buttons, BoxIcon icon) {
  WriteBoxLogLine(options_.boxLog, captionCp932, textCp932);
  // A box about a dialog's answer shows over the dialog.
  if (!dialogOnScreen_) flush();
  const std::string caption = Cp932ToUtf8(captionCp932), text = Cp932ToUtf8(textCp932);
  Uint32 flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
  SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
  SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
                                      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "いいえ"}};
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) ? window_ : nullptr;
  data.title = caption.c_str();
  data.message = text.c_str();
  if (buttons == BoxButtons::Ok) {
    data.numbuttons = 1;
    data.buttons = ok;
  } else {
    data.numbuttons = 2;
    data.buttons = yesNo;
  }
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0)
    return buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Yes;
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  const BoxAnswer answer = pressed == 2 ? BoxAnswer::No : BoxAnswer::Yes;
  if (options_.recorder) RecordBoxAnswer(*options_.recorder, answer, now());
  return answer;
}

bool SdlPlatform::writeScreenshot(const std::string& pngPath) const {
  if (width_ <= 0 || height_ <= 0 || mirror_.empty()) return false;
  // The mirror is top-down without padding; PNG files are written from bottom-up rows.
  const int stride = ((width_ * 24 + 31) / 32) * 4;
  std::vector<uint8_t> rows(static_cast<size_t>(stride) * height_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(rows.data() + static_cast<size_t>(height_ - 1 - y) * stride,
                mirror_.data() + static_cast<size_t>(y) * width_ * 3, static_cast<size_t>(width_) * 3);
  return WritePng(pngPath, FrameView{rows.data(), width_, height_, stride});
}

void SdlPlatform::relayout() {
  if (!window_) return;
  scale_ = chooseScale(width_, height_);
  fitWindowToPicture();
  if (texture_) SDL_SetTextureScaleMode(texture_, fullScreen_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  dirty_ = true;
}

void SdlPlatform::setMenuBar(const MenuBar& bar) {
  const int before = MenuBarHeight(menuBar_, width_ * scale_);
  SetMenuBarEntries(menuBar_, bar);
  if (MenuBarHeight(menuBar_, width_ * scale_) != before) relayout();
  dirty_ = true;
}

void SdlPlatform::setMenuBarShown(bool shown) {
  if (menuBar_.shown == shown) return;
  menuBar_.shown = shown;
  // ImGui shows a window that comes back a frame late: draw a few.
  menuBar_.framesWanted = 3;
  relayout();
}

bool SdlPlatform::setFullScreen(bool on) {
  if (!window_) return false;
  if (on == fullScreen_) return true;
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) return false;
  if (on) {
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    if (WindowManagerDoesFullScreen(window_)) {
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    } else {
      // Nobody would honour the request: a borderless window of the screen's size.
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
      borderless_ = true;
    }
  } else if (borderless_) {
    SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    borderless_ = false;
  } else if (SDL_SetWindowFullscreen(window_, 0) != 0) {
    return false;
  }
  fullScreen_ = on;
  menuBar_.overlay = on;
  // Back in the window: its size for the picture and the bar, the picture's scale
  // again, where it was before (a window manager puts it back by itself).
  relayout();
  if (!on) SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  return true;
}

bool SdlPlatform::openInBrowser(const std::string& addressUtf8, const std::string& workingFolder) {
  return OpenWithDesktop(addressUtf8, workingFolder);
}
