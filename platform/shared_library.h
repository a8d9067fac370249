#pragma once
// Shared libraries loaded at run time by path (the plug-ins a game names).
#include <string>

struct SharedLibrary {
  void* handle = nullptr;

  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  ~SharedLibrary();
};

// Loads the library at path (a relative path is taken relative to the current
// folder, never searched for in the system's library folders). False when it
// cannot be loaded; error then says why.
bool OpenSharedLibrary(SharedLibrary& library, const std::string& path, std::string* error = nullptr);
void CloseSharedLibrary(SharedLibrary& library);
// The address of an exported symbol, or nullptr.
void* SharedLibrarySymbol(const SharedLibrary& library, const char* name);
