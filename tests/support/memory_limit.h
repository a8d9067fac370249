#pragma once
// Runs a check in a child process whose address space is capped, so that a
// reader that takes a file's whole (or claimed) size into memory fails the
// check instead of passing slowly. Sanitizer builds (and the sound tests
// linked with the leak sanitizer) reserve vast address space of their own:
// there the check runs without the cap.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define ORVN_TEST_ADDRESS_SPACE_CAPPED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVN_TEST_ADDRESS_SPACE_CAPPED 0
#endif
#endif
// The leak sanitizer's allocator reserves its space up front as well.
#if defined(ORVN_TEST_LEAK_SANITIZER) && !defined(ORVN_TEST_ADDRESS_SPACE_CAPPED)
#define ORVN_TEST_ADDRESS_SPACE_CAPPED 0
#endif
#ifndef ORVN_TEST_ADDRESS_SPACE_CAPPED
#define ORVN_TEST_ADDRESS_SPACE_CAPPED 1
#endif

// True when check() returned true in a child limited to limitBytes of address
// space (an allocation beyond it throws std::bad_alloc, which counts as false).
inline bool PassesWithinAddressSpace(size_t limitBytes, const std::function<bool()>& check) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (ORVN_TEST_ADDRESS_SPACE_CAPPED) {
      const rlimit cap{limitBytes, limitBytes};
      setrlimit(RLIMIT_AS, &cap);
    }
    bool ok = false;
    try {
      ok = check();
    } catch (...) {
      ok = false;
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
