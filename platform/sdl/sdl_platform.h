#pragma once
// The real backend: an SDL2 window that shows the game picture scaled by a
// whole factor with its aspect kept below the menu bar (in full screen scaled
// to fit the desktop, letterboxed), real input and system message boxes.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cursor_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_menu_bar.h"
#include "platform/sdl/window_manager.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

struct SdlOptions {
  int scale = 0;              // 0: the largest whole factor that fits the screen
  std::FILE* boxLog = stderr; // where "box:" lines go (nullptr: nowhere)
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
  // An ImGui modal over the picture once the window is shown (sdl_message_box.cpp).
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
  // The one event loop of the modal dialogs (sdl_modal_dialog.cpp). The
  // window's close request ends the dialog unanswered and goes to queue; with
  // no queue (a message box) it is held until the next pollEvents.
  DialogOutcome runModalDialog(ModalDialog& dialog, MessageQueue* queue);
  // The whole factor the window is drawn at unless --scale says: the largest
  // that fits the screen's work area with the bar and the window's frame.
  int chooseScale(int width, int height);
  int interfaceScale() const;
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
  FrameExtents frame_;      // the window manager's frame around the window
  bool frameKnown_ = false; // frame_ is what the window manager said
  bool dialogFailureReported_ = false; // a dialog could not be drawn (no ImGui)
  bool closeRequestHeld_ = false;      // the close request came while a message box was open
  static constexpr int kStatementsPerClockRead = 16;
  int statementsBeforeClock_ = 0;
  std::chrono::steady_clock::time_point lastWindowTurn_{}; // when a statement last gave the window its turn
};
