#pragma once
// The real backend: an SDL2 window that shows the game picture scaled by a
// whole factor with its aspect kept below the menu bar (in full screen scaled
// to fit the desktop, letterboxed), real input and system message boxes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cursor_file.h"
#include "platform/input_recorder.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_menu_bar.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

struct SdlOptions {
  int scale = 0;              // 0: the largest whole factor that fits the screen
  std::FILE* boxLog = stderr; // where "box:" lines go (nullptr: nowhere)
  // Where F12 writes screenshots when the player has no pictures folder (the game folder).
  std::string screenshotFallbackFolder = {};
  // Called with the scale the player chose with Ctrl+plus or Ctrl+minus, to remember it.
  std::function<void(int)> scaleChosen = {};
  // When set, what the player does is recorded there as a headless input file (--record).
  InputRecorder* recorder = nullptr;
};

class SdlPlatform : public Platform {
public:
  explicit SdlPlatform(SdlOptions options = {});
  ~SdlPlatform() override;
  // False when there is no display to show a window on: SDL's video did not
  // start, or SDL fell back to a driver that shows nothing (offscreen, dummy)
  // that SDL_VIDEODRIVER did not ask for.
  bool ok() const { return ok_; }
  // Milliseconds since the machine started, so that it differs between plays.
  uint32_t tickCount() override;

  uint32_t now() override;
  void sleep(uint32_t ms) override;
  void yieldStatement() override;
  void pollEvents(MessageQueue& queue) override;
  void playerWaitBegins() override;
  void playerWaitEnds() override;
  bool keyDown(int32_t key) override;
  bool isForeground() override;
  void cursorPosition(int& x, int& y) override;
  void setMousePointer(const PointerImage* image) override;

  void createWindow(int width, int height) override;
  void resizeWindow(int width, int height) override;
  void showWindow() override;
  void destroyWindow() override;
  void setTitle(std::string_view titleCp932) override;
  void present(const FrameView& display, const PixelRect& rect) override;
  bool readWindow(uint8_t* pixels, int width, int height, int stride) override;
  // Starts xdg-open with the address.
  bool openInBrowser(const std::string& addressUtf8, const std::string& workingFolder) override;
  BoxAnswer messageBox(std::string_view captionCp932, std::string_view textCp932, BoxButtons buttons,
                       BoxIcon icon) override;
  void setMenuBar(const MenuBar& bar) override;
  void setMenuBarShown(bool shown) override;
  bool setFullScreen(bool on) override;
  // An ImGui modal over the picture with its own event loop (sdl_input_dialog.cpp).
  DialogOutcome inputDialog(const InputDialogView& view, std::string& textCp932,
                            MessageQueue& queue) override;
  // An ImGui modal with an empty list (sdl_save_load_dialog.cpp).
  void saveLoadDialog(bool saveMode, MessageQueue& queue) override;
  // The volume dialog's three vertical sliders (sdl_volume_dialog.cpp).
  DialogOutcome volumeDialog(const VolumeDialogView& view, int32_t (&positions)[3],
                             VolumeSlidersChanged changed, void* context, MessageQueue& queue) override;
  // The CD drive dialog's drop-down list (sdl_cd_drive_dialog.cpp).
  DialogOutcome listDialog(const ListDialogView& view, size_t& selected, MessageQueue& queue) override;
  void openAudio(AudioPull pull, void* context) override { OpenSdlAudio(audio_, pull, context); }
  void closeAudio() override { CloseSdlAudio(audio_); }

  // A PNG of what the window shows, in game pixels.
  bool writeScreenshot(const std::string& pngPath) const;
  // The whole-number factor the window is drawn at.
  int scale() const { return scale_; }
  bool fullScreen() const { return fullScreen_; }
  // The choice items and buttons of the wait now running: the controller's
  // d-pad and stick move the pointer from one to the next (sdl_controller.cpp).
  void setPointerTargets(const PixelRect* targets, size_t count) override;
  size_t pointerTargetCount() const { return targetCount_.load(); }
  // Where the last F12 screenshot was written ("" before the first).
  const std::string& lastScreenshot() const { return lastScreenshot_; }

private:
  // A modal ImGui dialog: draw draws it (and, once closing is set, only closes
  // the popup), handle takes each SDL event, outcome ends it.
  struct ModalDialog {
    std::function<void()> draw;
    std::function<void(const SDL_Event&)> handle;
    std::optional<DialogOutcome> outcome;
    bool closing = false;
    bool firstFrame = true; // until the first frame has been drawn
  };
  // Opens a dialog's popup of width x height game pixels, centred on the
  // picture at its scale, with its caption (open: the close box, or none);
  // factor is the scale and top the height of the title bar, in window
  // points. False when nothing is to be drawn in this frame.
  bool beginDialogPopup(ModalDialog& dialog, const char* popupName, const std::string& caption, float width,
                        float height, bool* open, float& factor, float& top);
  // Whether ImGui can draw dialogs (and makes its context current); reports once when it cannot.
  bool modalDialogAvailable(const char* what);
  // A dialog's scale (game pixels to window points) and the picture's centre in window points.
  void dialogPlacement(float& factor, float& centreX, float& centreY) const;
  // The one event loop of the modal dialogs (sdl_modal_dialog.cpp).
  DialogOutcome runModalDialog(ModalDialog& dialog, MessageQueue& queue);
  int chooseScale(int width, int height) const;
  // The window system's events turned into the game's messages (pollEvents records them first).
  void pollWindowEvents(MessageQueue& queue);
  MessageQueue recorded_; // a recorded poll's messages on their way to the game
  // overlay draws more ImGui windows over the picture and the bar (a dialog).
  void redraw(const std::function<void()>& overlay = nullptr);
  void flush(); // redraws when a copy to the window is not shown yet
  // Window pixels to game pixels, counted from the picture's top-left corner:
  // a point on the bar or a border beside the picture lies outside the game screen.
  void toGame(int wx, int wy, int& gx, int& gy) const;
  // Makes the pointer of pointerImage_ at the window's scale and shows it.
  void applyPointer();
  // Where the game picture lies in the renderer's output.
  SDL_Rect pictureArea() const;
  // Sizes the window for the picture and, unless in full screen, the bar above it.
  void fitWindowToPicture();
  // The scale, the window's size and the smoothing after the bar or the screen mode changed.
  void relayout();

  SdlOptions options_;
  bool ok_ = false;
  SdlAudio audio_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int scale_ = 1;
  std::vector<uint8_t> mirror_; // top-down BGR copy of what the window shows
  bool dirty_ = false;
  int mouseX_ = 0;
  int mouseY_ = 0;
  bool customPointer_ = false;
  PointerImage pointerImage_;
  SDL_Cursor* cursor_ = nullptr;
  bool fullScreen_ = false;
  bool borderless_ = false; // full screen as a borderless window of the screen's size
  int windowedX_ = 0;       // where the window was before full screen, to put it back there
  int windowedY_ = 0;
  SdlMenuBar menuBar_;
  bool dialogFailureReported_ = false; // a dialog could not be drawn (no ImGui)
  bool dialogOnScreen_ = false;        // the window's last frame shows a dialog
  // The player's own keys (sdl_player_keys.cpp): F12 screenshot, Alt+Enter full
  // screen, Ctrl+plus and Ctrl+minus the scale. True when the key was one of
  // them; it and its release then never reach the game.
  bool takePlayerKey(const SDL_Event& e, MessageQueue& queue);
  void writePlayerScreenshot();
  void changeScale(int step);
  // A short notice after the window's title, taken away again by expireTitleNotice.
  void showTitleNotice(const std::string& utf8);
  void expireTitleNotice();
  std::string titleUtf8_;
  bool noticeShown_ = false;
  std::chrono::steady_clock::time_point noticeEnds_{};
  std::vector<int32_t> swallowedKeys_; // SDL keycodes whose release is the player's too
  bool swallowText_ = false;           // the text input of the last key was the player's key
  std::string lastScreenshot_;
  // Game controllers (sdl_controller.cpp). True when the event was a controller's.
  bool takeControllerEvent(const SDL_Event& e, MessageQueue& queue);
  // The stick's and held d-pad's glide of the pointer since the last call.
  void glidePointer(MessageQueue& queue);
  // Puts the pointer on game pixel (x, y) and tells the game.
  void movePointerTo(int x, int y, MessageQueue& queue);
  // The pointer to the centre of the next (+1) or previous (-1) target in reading order.
  void stepTarget(int direction, MessageQueue& queue);
  std::vector<void*> controllers_; // SDL_GameController*
  std::vector<PixelRect> targets_;
  std::atomic<size_t> targetCount_{0}; // targets_.size(), for a test's player thread
  int stickX_ = 0, stickY_ = 0;       // the left stick's last axis values
  int dpadX_ = 0, dpadY_ = 0;         // the d-pad held: -1, 0 or 1
  bool stickStepped_ = false;         // the stick's deflection already stepped to a target
  bool controllerLeft_ = false;       // A held: the left button
  bool controllerSkip_ = false;       // the right shoulder held: Ctrl
  double glideX_ = 0, glideY_ = 0;    // the pointer in game pixels while it glides
  std::chrono::steady_clock::time_point lastGlide_{};
  static constexpr int kStatementsPerClockRead = 16;
  int statementsBeforeClock_ = 0;
  std::chrono::steady_clock::time_point lastWindowTurn_{}; // when a statement last gave the window its turn
};
