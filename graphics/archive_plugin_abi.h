#pragma once
// The C interface of archive plug-ins: shared libraries that export
// GetFileInfo and GetFile. Plain C, so that plug-ins can be built without the
// engine's sources.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
// Filled by GetFileInfo. The engine reads only the position, which must not
// be 0 for a file that was found; the other fields are the plug-in's own.
typedef struct OrvnArchiveFileInfo {
  unsigned char method[8];
  uint32_t position;  // passed back to GetFile
  uint32_t compressedSize;
  uint32_t fileSize;
  int64_t timestamp;
  char path[200];
  char fileName[200];
  uint32_t crc;
} OrvnArchiveFileInfo;
#pragma pack(pop)

// The flag the engine passes to GetFileInfo: names are compared without
// regard to case.
#define ORVN_ARCHIVE_IGNORE_CASE 0x80u

// GetFileInfo(archive path, 0, name, ORVN_ARCHIVE_IGNORE_CASE, info): 0 when
// the archive holds the name, with info filled.
typedef int (*OrvnGetFileInfo)(const char* archive, long length, const char* name, unsigned int flag,
                               OrvnArchiveFileInfo* info);
// GetFile(archive path, position, destination folder, 0, no callback, 0): 0
// when the file was written into the folder under its own last name
// component.
typedef int (*OrvnGetFile)(const char* archive, long position, char* destination, unsigned int flag,
                           void* progress, long userData);

#ifdef __cplusplus
}
#endif
