// The player's own keys in the window, which never reach the game: F12
// writes a screenshot, Alt+Enter switches full screen as the menu item does,
// Ctrl+plus and Ctrl+minus make the window one whole factor larger or smaller.
#include <SDL.h>

#include <algorithm>

#include "platform/encoding.h"
#include "platform/menu_bar_model.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/user_folders.h"

namespace {

constexpr auto kNoticeTime = std::chrono::milliseconds(2500);

bool IsPlus(SDL_Keycode key) { return key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS; }
bool IsMinus(SDL_Keycode key) { return key == SDLK_MINUS || key == SDLK_KP_MINUS; }

} // namespace

bool SdlPlatform::takePlayerKey(const SDL_Event& e, MessageQueue& queue) {
  const SDL_Keycode key = e.key.keysym.sym;
  if (e.type == SDL_KEYUP) {
    const auto held = std::find(swallowedKeys_.begin(), swallowedKeys_.end(), int32_t(key));
    if (held == swallowedKeys_.end()) return false;
    swallowedKeys_.erase(held);
    return true;
  }
  swallowText_ = false;
  const Uint16 mods = e.key.keysym.mod;
  const bool alt = mods & KMOD_ALT, ctrl = mods & KMOD_CTRL;
  if (key == SDLK_F12 && !alt && !ctrl) {
    if (!e.key.repeat) writePlayerScreenshot();
  } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt) {
    // The menu item's own command, so the engine keeps its menu and settings as after a click on it.
    if (!e.key.repeat)
      queue.post(Message{MsgId::Command, 0, 0, fullScreen_ ? kWindowedMenuCommand : kFullScreenMenuCommand});
  } else if (ctrl && (IsPlus(key) || IsMinus(key))) {
    changeScale(IsPlus(key) ? 1 : -1);
    swallowText_ = true;
  } else {
    return false;
  }
  if (std::find(swallowedKeys_.begin(), swallowedKeys_.end(), int32_t(key)) == swallowedKeys_.end())
    swallowedKeys_.push_back(int32_t(key));
  return true;
}

void SdlPlatform::writePlayerScreenshot() {
  std::string folder = PicturesFolder();
  if (folder.empty())
    folder = options_.screenshotFallbackFolder.empty() ? "./" : options_.screenshotFallbackFolder;
  if (folder.back() != '/') folder += '/';
  const std::string name = NewScreenshotName(folder);
  if (writeScreenshot(folder + name)) {
    lastScreenshot_ = folder + name;
    showTitleNotice("screenshot " + name);
  } else {
    std::fprintf(stderr, "orvn: cannot write the screenshot %s%s\n", folder.c_str(), name.c_str());
    showTitleNotice("screenshot not saved");
  }
}

void SdlPlatform::changeScale(int step) {
  // In full screen the picture fills the screen; the window's factor is for the window.
  if (!window_ || fullScreen_) return;
  const int saved = options_.scale;
  options_.scale = 0;
  const int fits = std::max(1, chooseScale(width_, height_));
  options_.scale = saved;
  const int wanted = std::clamp(scale_ + step, 1, std::max(fits, scale_));
  if (wanted == scale_) return;
  options_.scale = wanted;
  relayout();
  redraw();
  showTitleNotice("×" + std::to_string(wanted));
  if (options_.scaleChosen) options_.scaleChosen(wanted);
}

void SdlPlatform::showTitleNotice(const std::string& utf8) {
  if (!window_) return;
  SDL_SetWindowTitle(window_, (titleUtf8_.empty() ? utf8 : titleUtf8_ + " — " + utf8).c_str());
  noticeShown_ = true;
  noticeEnds_ = std::chrono::steady_clock::now() + kNoticeTime;
}

void SdlPlatform::expireTitleNotice() {
  if (!noticeShown_ || std::chrono::steady_clock::now() < noticeEnds_) return;
  noticeShown_ = false;
  if (window_) SDL_SetWindowTitle(window_, titleUtf8_.c_str());
}
