// Loading plug-in libraries through a descriptor checked to be a regular file.
#include "platform/shared_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/regular_file.h"

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    CloseSharedLibrary(*this);
    handle = other.handle;
    fd = other.fd;
    other.handle = nullptr;
    other.fd = -1;
  }
  return *this;
}

SharedLibrary::~SharedLibrary() { CloseSharedLibrary(*this); }

bool OpenSharedLibrary(SharedLibrary& library, const std::string& path, std::string* error) {
  CloseSharedLibrary(library);
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (path.empty()) return fail("empty library path");
  // Opened here by path, so a bare name is never looked up in the system's folders.
  FileRead result = FileRead::Ok;
  const int fd = OpenRegularFile(path, nullptr, &result);
  if (fd < 0) return fail(result == FileRead::NotRegular ? "not a regular file" : "cannot open library");
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
  library.handle = dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library.handle) {
    close(fd);
    const char* why = dlerror();
    return fail(why ? why : "cannot load library");
  }
  library.fd = fd;
  return true;
}

void CloseSharedLibrary(SharedLibrary& library) {
  if (library.handle) dlclose(library.handle);
  library.handle = nullptr;
  if (library.fd < 0) return;
  // A library the loader keeps loaded after the close (one with unique C++
  // symbols never goes) stays known by its descriptor's name: the descriptor
  // stays open, so that no other file comes to be loaded under that name.
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(library.fd);
  if (void* kept = dlopen(byDescriptor.c_str(), RTLD_LAZY | RTLD_NOLOAD))
    dlclose(kept);
  else
    close(library.fd);
  library.fd = -1;
}

void* SharedLibrarySymbol(const SharedLibrary& library, const char* name) {
  if (!library.handle) return nullptr;
  return dlsym(library.handle, name);
}
