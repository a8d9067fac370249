#include "platform/shared_library.h"

#include <dlfcn.h>

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    CloseSharedLibrary(*this);
    handle = other.handle;
    other.handle = nullptr;
  }
  return *this;
}

SharedLibrary::~SharedLibrary() { CloseSharedLibrary(*this); }

bool OpenSharedLibrary(SharedLibrary& library, const std::string& path, std::string* error) {
  CloseSharedLibrary(library);
  if (path.empty()) {
    if (error) *error = "empty library path";
    return false;
  }
  // A name without '/' would make the loader search the system's folders.
  const std::string local = path.find('/') == std::string::npos ? "./" + path : path;
  library.handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) {
    if (error) {
      const char* why = dlerror();
      *error = why ? why : "cannot load library";
    }
    return false;
  }
  return true;
}

void CloseSharedLibrary(SharedLibrary& library) {
  if (library.handle) dlclose(library.handle);
  library.handle = nullptr;
}

void* SharedLibrarySymbol(const SharedLibrary& library, const char* name) {
  if (!library.handle) return nullptr;
  return dlsym(library.handle, name);
}
