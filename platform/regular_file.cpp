// Bounded, non-blocking reads of regular files.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// Owns a descriptor and closes it on every way out of a function. It must not be copied, or the
// same descriptor would be closed twice.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Appends up to limit + 1 bytes (one more tells that the limit was passed).
template <typename Bytes>
FileRead ReadBounded(const std::string& path, size_t limit, Bytes& bytes, bool prefix) {
  bytes.clear();
  FileRead result = FileRead::Ok;
  uint64_t size = 0;
  Descriptor file{OpenRegularFile(path, &size, &result)};
  if (file.fd < 0) return result;
  // Refuses by the reported size before reading; the check after the loop catches files that hold
  // more than they reported.
  if (!prefix && size > limit) return FileRead::TooLarge;
  // The size is a hint (a file may grow, and /proc files say 0); the reads
  // themselves are bounded.
  const size_t want = prefix ? limit : (limit == SIZE_MAX ? limit : limit + 1);
  bytes.resize(size_t(std::min<uint64_t>(size, want)));
  size_t have = 0;
  for (;;) {
    // A full buffer does not mean the end of the file. It grows, doubling from at least 64 KiB up
    // to want, until a read returns 0. With size 100 and limit 150, the second read has room for
    // 51 more bytes.
    if (have == bytes.size()) {
      if (have >= want) break;
      bytes.resize(std::min(want, std::max<size_t>(have * 2, 64 * 1024)));
    }
    const ssize_t n = read(file.fd, bytes.data() + have, bytes.size() - have);
    // A signal interrupted the read before any data came; it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return FileRead::Failed;
    }
    if (n == 0) break;
    have += size_t(n);
  }
  bytes.resize(have);
  if (!prefix && have > limit) {
    bytes.clear();
    return FileRead::TooLarge;
  }
  return FileRead::Ok;
}

} // namespace

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFile(const std::string& path, uint64_t* size, FileRead* result) {
  auto fail = [&](FileRead why) {
    if (result) *result = why;
    return -1;
  };
  if (path.empty()) return fail(FileRead::Missing);
  // O_CLOEXEC keeps the descriptor out of started programs, and O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Failed);
  struct stat st {};
  // The open descriptor is checked, not the path, so the file cannot be exchanged between the
  // check and the reads.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail(FileRead::NotRegular);
  }
  // Reads of a regular file never wait; the flag only mattered for the open.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size) *size = uint64_t(st.st_size);
  if (result) *result = FileRead::Ok;
  return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "rb");
  // On success the stream owns the descriptor and fclose closes it; when fdopen fails it is still
  // ours to close.
  if (!stream) close(fd);
  return stream;
}

FileRead ReadRegularFile(const std::string& path, size_t limit, std::string& bytes) {
  return ReadBounded(path, limit, bytes, false);
}

FileRead ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  return ReadBounded(path, limit, bytes, false);
}

FileRead ReadRegularFilePrefix(const std::string& path, size_t limit, std::string& bytes) {
  return ReadBounded(path, limit, bytes, true);
}

FileRead ReadRegularFilePrefix(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  return ReadBounded(path, limit, bytes, true);
}

bool ReadRegularFileRange(const std::string& path, uint64_t offset, uint64_t length,
                          std::vector<uint8_t>& out) {
  out.clear();
  uint64_t size = 0;
  Descriptor file{OpenRegularFile(path, &size)};
  // offset is tested first so that size - offset cannot wrap, and offset + length is never formed.
  // With size 100 and offset 90, a length of 20 is refused because only 10 bytes remain.
  if (file.fd < 0 || offset > size || length > size - offset || length > SIZE_MAX) return false;
  out.resize(size_t(length));
  size_t have = 0;
  while (have < out.size()) {
    const ssize_t n = pread(file.fd, out.data() + have, out.size() - have, off_t(offset + have));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 means the file became shorter after it was opened; a partial range is not
    // handed out.
    if (n <= 0) {
      out.clear();
      return false;
    }
    have += size_t(n);
  }
  return true;
}
