// Game controllers (a handheld's built-in one included) play a game without
// mouse or keyboard: A is a left click and B a right click at the pointer;
// the d-pad and the stick move the pointer to the next choice item or button
// of the wait (its centre, in reading order) and, where the wait offers none,
// glide it; the right shoulder held skips as Ctrl does, the left one steps a
// page back as Page Up does.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_platform.h"

namespace {

constexpr int kDeadZone = 8000;        // stick values below this are the stick at rest
constexpr int kStepDeflection = 20000; // a stick pushed this far steps to the next target
constexpr double kGlideSpeed = 480;    // game pixels a second, the stick pushed all the way

int Centre(int start, int length) { return start + length / 2; }

// Reading order: rows from the top, then from the left.
bool ReadsBefore(const PixelRect& a, const PixelRect& b) {
  const int ay = Centre(a.y, a.height), by = Centre(b.y, b.height);
  if (ay != by) return ay < by;
  return Centre(a.x, a.width) < Centre(b.x, b.width);
}

bool Holds(const PixelRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

} // namespace

void SdlPlatform::setPointerTargets(const PixelRect* targets, size_t count) {
  targets_.assign(targets, targets + count);
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [](const PixelRect& r) { return r.width <= 0 || r.height <= 0; }),
                 targets_.end());
  std::stable_sort(targets_.begin(), targets_.end(), ReadsBefore);
  targetCount_ = targets_.size();
}

bool SdlPlatform::takeControllerEvent(const SDL_Event& e, MessageQueue& queue) {
  switch (e.type) {
  case SDL_CONTROLLERDEVICEADDED:
    if (SDL_GameController* opened = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(opened);
    return true;
  case SDL_CONTROLLERDEVICEREMOVED:
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
      SDL_GameController* c = static_cast<SDL_GameController*>(*it);
      if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which) {
        SDL_GameControllerClose(c);
        controllers_.erase(it);
        break;
      }
    }
    return true;
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP: {
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    switch (e.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_A:
      controllerLeft_ = down;
      queue.post(Message{down ? MsgId::LButtonDown : MsgId::LButtonUp, mouseX_, mouseY_, 0});
      break;
    case SDL_CONTROLLER_BUTTON_B:
      queue.post(Message{down ? MsgId::RButtonDown : MsgId::RButtonUp, mouseX_, mouseY_, 0});
      break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      controllerSkip_ = down;
      queue.post(Message{down ? MsgId::KeyDown : MsgId::KeyUp, mouseX_, mouseY_, kKeyControl});
      break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      // Page Up: a page back where the player waits (the engine's rollback).
      queue.post(Message{down ? MsgId::KeyDown : MsgId::KeyUp, mouseX_, mouseY_, kKeyPageUp});
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: {
      const bool vertical = e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP ||
                            e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN;
      const int sign = e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP ||
                               e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT
                           ? -1
                           : 1;
      (vertical ? dpadY_ : dpadX_) = down ? sign : 0;
      if (down && !targets_.empty()) stepTarget(sign, queue);
      break;
    }
    default: break;
    }
    return true;
  }
  case SDL_CONTROLLERAXISMOTION:
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = e.caxis.value;
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = e.caxis.value;
    if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
      const int along = std::abs(stickX_) > std::abs(stickY_) ? stickX_ : stickY_;
      if (std::abs(along) < kDeadZone) stickStepped_ = false;
      // One step per push: the stick goes back to rest before it steps again.
      if (!targets_.empty() && !stickStepped_ && std::abs(along) >= kStepDeflection) {
        stickStepped_ = true;
        stepTarget(along > 0 ? 1 : -1, queue);
      }
    }
    return true;
  default: return false;
  }
}

void SdlPlatform::glidePointer(MessageQueue& queue) {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::min(0.1, std::chrono::duration<double>(now - lastGlide_).count());
  lastGlide_ = now;
  if (!targets_.empty() || width_ <= 0) return;
  auto speed = [](int stick, int dpad) {
    if (dpad) return double(dpad);
    if (std::abs(stick) < kDeadZone) return 0.0;
    return (stick - std::copysign(kDeadZone, stick)) / (32767.0 - kDeadZone);
  };
  const double vx = speed(stickX_, dpadX_), vy = speed(stickY_, dpadY_);
  if (vx == 0 && vy == 0) {
    glideX_ = mouseX_, glideY_ = mouseY_;
    return;
  }
  // Started from where the pointer is; kept in fractions so that a slow glide moves too.
  if (int(glideX_) != mouseX_ || int(glideY_) != mouseY_) glideX_ = mouseX_, glideY_ = mouseY_;
  glideX_ = std::clamp(glideX_ + vx * kGlideSpeed * seconds, 0.0, double(width_ - 1));
  glideY_ = std::clamp(glideY_ + vy * kGlideSpeed * seconds, 0.0, double(height_ - 1));
  if (int(glideX_) != mouseX_ || int(glideY_) != mouseY_) {
    const double x = glideX_, y = glideY_;
    movePointerTo(int(x), int(y), queue);
    glideX_ = x, glideY_ = y;
  }
}

void SdlPlatform::stepTarget(int direction, MessageQueue& queue) {
  if (targets_.empty()) return;
  const int count = int(targets_.size());
  int at = -1;
  for (int i = 0; i < count && at < 0; ++i)
    if (Holds(targets_[size_t(i)], mouseX_, mouseY_)) at = i;
  int next = 0;
  if (at >= 0) {
    next = (at + direction + count) % count;
  } else {
    // From elsewhere: the first target after the pointer going forward, the last before it going back.
    const PixelRect here{mouseX_, mouseY_, 1, 1};
    next = direction > 0 ? 0 : count - 1;
    for (int i = 0; i < count; ++i) {
      const int k = direction > 0 ? i : count - 1 - i;
      if (direction > 0 ? ReadsBefore(here, targets_[size_t(k)]) : ReadsBefore(targets_[size_t(k)], here)) {
        next = k;
        break;
      }
    }
  }
  const PixelRect& t = targets_[size_t(next)];
  movePointerTo(Centre(t.x, t.width), Centre(t.y, t.height), queue);
}

void SdlPlatform::movePointerTo(int x, int y, MessageQueue& queue) {
  mouseX_ = x;
  mouseY_ = y;
  glideX_ = x, glideY_ = y;
  if (window_ && renderer_) {
    // The real pointer goes along, so that the next mouse move starts from here.
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect area = pictureArea();
    const double px = outW ? double(winW) / outW : 1.0, py = outH ? double(winH) / outH : 1.0;
    const double wx = (area.x + (x + 0.5) * area.w / std::max(width_, 1)) * px;
    const double wy = (area.y + (y + 0.5) * area.h / std::max(height_, 1)) * py;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)
      SDL_WarpMouseInWindow(window_, int(wx), int(wy));
  }
  queue.post(Message{MsgId::MouseMove, x, y, 0});
}
