#pragma once
// The platform seam: every service the engine needs from the machine.
// SdlPlatform (real window, sound card) and HeadlessPlatform (virtual clock,
// scripted input) implement it. It offers services only, never engine logic.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_queue.h"

// A read-only view of a bottom-up 24-bit blue-green-red picture.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0; // bytes per row, a multiple of 4
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PointerImage;
struct MenuBar;

// The engine's sound: interleaved 16-bit stereo frames at kAudioRate. The
// platform calls the pull function for every stretch of frames it plays; on the
// SDL device that is the audio thread, so pull must guard what it reads.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
using AudioPull = void (*)(void* context, int16_t* frames, size_t frameCount);

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { None, Error, Warning, Information, Question };
enum class BoxAnswer { Ok, Yes, No };

// The string/number input dialog as the engine lays it out: sizes and
// positions in pixels at 96 per inch, before the window's scale; the prompt,
// edit box and button rectangles are in the dialog's client area.
struct InputDialogView {
  std::string_view captionCp932;
  std::string_view promptCp932;
  bool cancellable = false; // Esc and the close box end it (there is a default text)
  int width = 0;            // outer size, title bar included
  int height = 0;
  PixelRect prompt;
  PixelRect edit;
  PixelRect button;
};
// Confirmed: "決定" was pressed. Cancelled: Esc or the close box. Unanswered:
// no answer can come now (no scripted answer, or the window's close request
// came); the engine handles its messages and opens the dialog again.
enum class DialogOutcome { Confirmed, Cancelled, Unanswered };

// The volume dialog: three vertical sliders 0-100 (attenuations; the top, 0,
// is full volume) for voices, sound effects and music. The engine applies
// every move at once through changed, and again when the dialog closes.
struct VolumeDialogView {
  std::string_view captionCp932;
  std::string_view labelsCp932[3];
};
using VolumeSlidersChanged = void (*)(void* context, const int32_t (&positions)[3]);

// A dialog that offers a drop-down list with "OK" and a cancel button.
struct ListDialogView {
  std::string_view captionCp932;
  const std::string* itemsCp932 = nullptr;
  size_t itemCount = 0;
  std::string_view okCp932;
  std::string_view cancelCp932;
};

class Platform {
public:
  virtual ~Platform() = default;

  // Milliseconds of the engine clock (the multimedia clock).
  virtual uint32_t now() = 0;
  // Sleeps for ms milliseconds; 0 gives up the rest of the time slice.
  virtual void sleep(uint32_t ms) = 0;
  // Called between two script statements. It must stay cheap, so that commands
  // run back to back, and still let the window answer while a script runs
  // without waiting.
  virtual void yieldStatement() = 0;
  // The longest a wait may sleep before it looks at the backend again: the
  // input latency of a real window. A backend that knows when its next input
  // comes (the headless virtual clock) lets a wait sleep until then.
  virtual uint32_t longestIdleSleep() { return 10; }
  // Milliseconds since the machine started (the system tick count).
  virtual uint32_t tickCount() { return now(); }

  // Moves pending backend events (input, expose, close, timers) into the queue.
  virtual void pollEvents(MessageQueue& queue) = 0;
  // The engine is about to wait for the player (click, page, choice, button,
  // prompt, dialog) or has stopped waiting. Headless runs fire 'wait' events
  // and measure the idle limit here.
  virtual void playerWaitBegins() {}
  virtual void playerWaitEnds() {}
  // What the player can choose in the wait now running (choice items, buttons),
  // in game pixels; a controller moves the pointer from one to the next. An
  // empty list when the wait ends.
  virtual void setPointerTargets(const PixelRect* targets, size_t count) { (void)targets, (void)count; }
  // Live key and button state; key is a Key code or kMouseLeft / kMouseRight.
  static constexpr int32_t kMouseLeft = 1;
  static constexpr int32_t kMouseRight = 2;
  virtual bool keyDown(int32_t key) = 0;
  virtual bool isForeground() = 0;
  // Mouse position in game-screen pixels.
  virtual void cursorPosition(int& x, int& y) = 0;
  // The mouse pointer shown over the window: the picture (drawn at the
  // window's scale), or the standard arrow for nullptr.
  virtual void setMousePointer(const PointerImage* image) = 0;

  // The window. It is created hidden with the game-screen size.
  virtual void createWindow(int width, int height) = 0;
  virtual void resizeWindow(int width, int height) = 0;
  virtual void showWindow() = 0;
  virtual void destroyWindow() = 0;
  virtual void setTitle(std::string_view titleCp932) = 0;
  // Copies a rectangle of the display picture to the window.
  virtual void present(const FrameView& display, const PixelRect& rect) = 0;
  // Shows a video picture of the game-screen size in place of the game
  // picture, scaled to the window the same way.
  virtual void presentVideoFrame(const FrameView& frame) {
    present(frame, PixelRect{0, 0, frame.width, frame.height});
  }
  // How many milliseconds from now no frame presented can be seen, so that a
  // long animation may leave out the frames before then: 0 in a window, where
  // every frame is seen; up to the next input event in a headless run whose
  // picture only screenshots look at.
  virtual uint32_t unseenFramesMs() { return 0; }
  // Copies what the window shows into a bottom-up 24-bit picture of the same
  // format, as far as both overlap. False when the window keeps no picture.
  virtual bool readWindow(uint8_t* pixels, int width, int height, int stride) {
    (void)pixels, (void)width, (void)height, (void)stride;
    return false;
  }
  // The menu bar, drawn above the game picture; its items send their command
  // identifiers back as Command messages. The platform keeps its own copy:
  // call again after every change (items, check marks).
  virtual void setMenuBar(const MenuBar& bar) = 0;
  // Shows or hides the bar (in full screen it shows only near the top edge).
  virtual void setMenuBarShown(bool shown) = 0;
  // Whether the player sees the bar and can open its menus (a window does;
  // the headless backend only keeps it).
  virtual bool drawsMenuBar() { return true; }
  // Full screen on the whole desktop, the picture scaled with its aspect kept
  // (true), or back to the window (false). False when the change failed and
  // the window stays as it was.
  virtual bool setFullScreen(bool on) = 0;

  // The audio stream: from openAudio until closeAudio the platform pulls the
  // mix with pull(context, ...). closeAudio returns once no pull runs any more.
  virtual void openAudio(AudioPull pull, void* context) { (void)pull, (void)context; }
  virtual void closeAudio() {}

  // Opens a page address (UTF-8, such as "file:/folder/page.html") in the
  // desktop's browser, passed as one argument; returns once the opener has
  // been started (false when it could not be).
  virtual bool openInBrowser(const std::string& addressUtf8, const std::string& workingFolder) {
    (void)addressUtf8, (void)workingFolder;
    return false;
  }

  // A modal box. Caption and text are CP932.
  virtual BoxAnswer messageBox(std::string_view captionCp932, std::string_view textCp932, BoxButtons buttons,
                               BoxIcon icon) = 0;
  // The modal input dialog. text holds the edit box's CP932 text on entry and
  // what it holds when the dialog ends, whatever the outcome. While it is open
  // the window keeps repainting and messages already queued stay in queue.
  virtual DialogOutcome inputDialog(const InputDialogView& view, std::string& textCp932,
                                    MessageQueue& queue) {
    (void)view, (void)textCp932, (void)queue;
    return DialogOutcome::Unanswered;
  }
  // The modal save/load dialog: in save mode captioned "セーブメニュー" with the
  // button "セーブ", in load mode "ロードメニュー" and "ロード", beside "ｷｬﾝｾﾙ"
  // and an empty list. Both buttons only close it: nothing is saved or loaded.
  // While it is open the window keeps repainting; a close request goes to the queue.
  virtual void saveLoadDialog(bool saveMode, MessageQueue& queue) { (void)saveMode, (void)queue; }
  // The modal volume dialog: positions hold the sliders on entry and when it
  // ends; changed is called for every move. It ends when it is closed
  // (Cancelled), or Unanswered as the input dialog. A platform without the
  // dialog closes it at once.
  virtual DialogOutcome volumeDialog(const VolumeDialogView& view, int32_t (&positions)[3],
                                     VolumeSlidersChanged changed, void* context, MessageQueue& queue) {
    (void)view, (void)positions, (void)changed, (void)context, (void)queue;
    return DialogOutcome::Cancelled;
  }
  // The modal list dialog: selected is the chosen item on entry and, after
  // "OK" (Confirmed), the item chosen. A platform without it cancels.
  virtual DialogOutcome listDialog(const ListDialogView& view, size_t& selected, MessageQueue& queue) {
    (void)view, (void)selected, (void)queue;
    return DialogOutcome::Cancelled;
  }
};
