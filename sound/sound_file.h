#pragma once
// Finding the file a sound command names: the game folder, else the archives,
// and for other extensions than "wav" the conversion by a sound plug-in.
#include <string>
#include <string_view>

struct Engine;

// A file to read a sound from; a temporary one (extracted or converted) is
// deleted with the record.
struct SoundFile {
  std::string path;
  bool temporary = false;
  SoundFile() = default;
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  ~SoundFile();
};

// Whether new sounds are refused: the menu's sound switch is off, or skip mode
// is on without `mode_wave_demo`.
bool SoundsBlocked(const Engine& engine);

// Locates name into file: the game folder, else the archives. A missing file
// is the load error unless quiet is set (then false).
bool LocateMediaFile(Engine& engine, std::string_view name, bool quiet, SoundFile& file);
// LocateMediaFile, then the conversion of other extensions than the native
// one by a sound plug-in into convertedName in the temporary folder. A missing file, or an extension no
// registered plug-in converts, is the load error unless quiet is set; quietly, and when a plug-in library or
// its "expand" cannot be had, false is returned.
bool LocateSoundFile(Engine& engine, std::string_view name, bool quiet, SoundFile& file,
                     std::string_view nativeExtension = "wav", const char* convertedName = "Orvntmp.wav");
