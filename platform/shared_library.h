#pragma once
// Shared libraries loaded at run time by path (the plug-ins a game names).
#include <string>

struct SharedLibrary {
  void* handle = nullptr;
  // The descriptor the library was loaded from, kept open while it is loaded:
  // the loader knows it by "/proc/self/fd/N", a name that must stay unique.
  int fd = -1;

  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept : handle(other.handle), fd(other.fd) {
    other.handle = nullptr;
    other.fd = -1;
  }
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  ~SharedLibrary();
};

// Loads the library at path (a relative path is taken relative to the current
// folder, never searched for in the system's library folders). The file is
// opened by the safe reader's rules (a FIFO is not waited on, a folder or a
// device is refused) and the loader is given that descriptor, so the file
// checked is the file loaded. False when it cannot be loaded; error then says why.
bool OpenSharedLibrary(SharedLibrary& library, const std::string& path, std::string* error = nullptr);
void CloseSharedLibrary(SharedLibrary& library);
// The address of an exported symbol, or nullptr.
void* SharedLibrarySymbol(const SharedLibrary& library, const char* name);
