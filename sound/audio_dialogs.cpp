// The volume and CD drive dialogs: opened through the platform as waits for
// the player, opened again while no answer can come, and applied as the
// player answers them.
#include "sound/audio_dialogs.h"

#include "core/engine.h"
#include "core/wait_core.h"
#include "platform/encoding.h"
#include "platform/optical_drives.h"
#include "sound/cd_player.h"
#include "sound/media.h"
#include "sound/streamed_music.h"
#include "sound/volumes.h"
#include "text/input_dialogs.h"

namespace {

// The sliders' positions as the three volumes, applied to the channels and the music.
void ApplySliders(Engine& engine, const int32_t (&positions)[3]) {
  int32_t volume[3];
  // Positions outside 0 to 100 are pulled to the nearer end, so -5 sets 0 and 130 sets 100.
  for (int i = 0; i < 3; ++i)
    volume[i] = positions[i] < 0 ? 0 : positions[i] > 100 ? 100 : positions[i];
  SetVoiceVolume(engine, volume[0]);
  SetSeVolume(engine, volume[1]);
  SetStreamedVolume(engine, volume[2]);
}

// The context is the Engine pointer that ShowVolumeDialog hands to the platform; the cast relies
// on that.
void SlidersMoved(void* context, const int32_t (&positions)[3]) {
  ApplySliders(*static_cast<Engine*>(context), positions);
}

// The drive dialog's "OK": the new drive, and the CD track restarted on it.
void ChooseCdDrive(Engine& engine, std::string drive) {
  engine.soundSettings.cdDrive = std::move(drive);
  MusicState& music = engine.music;
  if (music.cdTrack > 0) {
    // Both values are copied first, since cdTrack is overwritten before PlayCdMusic needs the
    // number.
    const int32_t track = music.cdTrack;
    const bool repeat = music.cdRepeat;
    music.cdTrack = 0;
    // StopCd cuts the track at once, where StopCdMusic could fade it first. CloseCd drops the
    // track list, so PlayCdTrack opens the player anew and looks for the files again.
    StopCd(engine);
    CloseCd(engine);
    PlayCdMusic(engine, track, repeat);
  } else {
    StopCd(engine);
    CloseCd(engine);
  }
}

} // namespace

void ShowVolumeDialog(Engine& engine) {
  const std::string caption = Utf8ToCp932("ボリュームの設定");
  const std::string labels[3] = {Utf8ToCp932("ボイス"), Utf8ToCp932("効果音"), Utf8ToCp932("ＢＧＭ")};
  VolumeDialogView view;
  view.captionCp932 = caption;
  for (int i = 0; i < 3; ++i)
    view.labelsCp932[i] = labels[i];
  int32_t positions[3] = {engine.volumes.voice, engine.volumes.se, engine.volumes.bgm};
  // If the wait ends without an answer, the final ApplySliders is skipped; volumes already set
  // through SlidersMoved stay.
  if (!RunDialogWait(engine, [&] {
        return engine.platform.volumeDialog(view, positions, SlidersMoved, &engine, engine.messages) !=
               DialogOutcome::Unanswered;
      }))
    return;
  ApplySliders(engine, positions);
}

// The default entry takes index 0, so drives[n] becomes item n + 1; ShowCdDriveDialog relies on
// that shift.
std::vector<std::string> CdDriveItems(const std::vector<std::string>& drives) {
  std::vector<std::string> items;
  items.push_back(Utf8ToCp932("デフォルト"));
  items.insert(items.end(), drives.begin(), drives.end());
  return items;
}

void ShowCdDriveDialog(Engine& engine) {
  const std::vector<std::string> items = CdDriveItems(ListOpticalDrives());
  const std::string caption = Utf8ToCp932("ＣＤドライブ選択");
  const std::string ok = "OK";
  const std::string cancel = Utf8ToCp932("ｷｬﾝｾﾙ");
  ListDialogView view;
  view.captionCp932 = caption;
  // The view points into items, which must stay alive and unchanged until the wait is over.
  view.itemsCp932 = items.data();
  view.itemCount = items.size();
  view.okCp932 = ok;
  view.cancelCp932 = cancel;
  size_t selected = 0;
  // The search skips the default entry. With two drives and the second one remembered, selected
  // becomes 2; a drive no longer listed leaves it at 0.
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i] == engine.soundSettings.cdDrive) {
      selected = i;
      break;
    }
  // Kept outside the lambda because the wait only tells that an answer came, not whether it was a
  // confirmation.
  DialogOutcome outcome = DialogOutcome::Unanswered;
  if (!RunDialogWait(engine, [&] {
        outcome = engine.platform.listDialog(view, selected, engine.messages);
        return outcome != DialogOutcome::Unanswered;
      }))
    return;
  if (outcome != DialogOutcome::Confirmed) return;
  // Index 0 and an index past the end are stored as an empty drive name, not as the item's text.
  ChooseCdDrive(engine, selected == 0 || selected >= items.size() ? std::string() : items[selected]);
}
