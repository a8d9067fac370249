#pragma once
// The player's audio dialogs of the menu bar: the three volumes, and the CD drive.
#include <string>
#include <vector>

struct Engine;

// "ボリュームの設定": the sliders start at the voice, effect and music
// volumes; every move, and the close, sets the three volumes.
void ShowVolumeDialog(Engine& engine);
// "ＣＤドライブ選択": "デフォルト" and the optical drives; "OK" takes the
// chosen drive and restarts the CD track on it, "ｷｬﾝｾﾙ" changes nothing.
void ShowCdDriveDialog(Engine& engine);
// The drive dialog's items as CP932: "デフォルト", then the drives.
std::vector<std::string> CdDriveItems(const std::vector<std::string>& drives);
