// Reading the three Vorbis headers of an Ogg file with libogg and libvorbis,
// as the decoder would, releasing everything it made on every path.
#include "sound/ogg_headers.h"

#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/codec.h>

#include <cstring>

namespace {

constexpr size_t kReadPiece = 64 * 1024;

// The records of one check, released together whatever step it ended at.
struct HeaderCheck {
  ogg_sync_state sync{};
  ogg_stream_state stream{};
  vorbis_info info{};
  vorbis_comment comment{};
  bool streamStarted = false;
  HeaderCheck() {
    ogg_sync_init(&sync);
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~HeaderCheck() {
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (streamStarted) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
  }
  HeaderCheck(const HeaderCheck&) = delete;
  HeaderCheck& operator=(const HeaderCheck&) = delete;
};

// The next page of the file; false at its end or on a read error.
bool NextPage(HeaderCheck& check, int fd, off_t& offset, ogg_page& page) {
  for (;;) {
    const int got = ogg_sync_pageout(&check.sync, &page);
    if (got == 1) return true;
    char* buffer = ogg_sync_buffer(&check.sync, long(kReadPiece));
    if (!buffer) return false;
    const ssize_t n = pread(fd, buffer, kReadPiece, offset);
    if (n <= 0) return false;
    offset += n;
    ogg_sync_wrote(&check.sync, long(n));
  }
}

} // namespace

bool VorbisHeadersReadable(int fd) {
  char magic[4];
  if (pread(fd, magic, sizeof magic, 0) != ssize_t(sizeof magic) || std::memcmp(magic, "OggS", 4) != 0)
    return true;
  HeaderCheck check;
  off_t offset = 0;
  ogg_page page;
  if (!NextPage(check, fd, offset, page)) return false;
  // The first page starts the stream; it is Vorbis when its first packet says so.
  ogg_stream_init(&check.stream, ogg_page_serialno(&page));
  check.streamStarted = true;
  if (ogg_stream_pagein(&check.stream, &page) != 0) return false;
  ogg_packet packet;
  if (ogg_stream_packetout(&check.stream, &packet) != 1) return false;
  if (packet.bytes < 7 || packet.packet[0] != 1 || std::memcmp(packet.packet + 1, "vorbis", 6) != 0)
    return true;
  if (vorbis_synthesis_headerin(&check.info, &check.comment, &packet) != 0) return false;
  for (int headers = 1; headers < 3;) {
    const int got = ogg_stream_packetout(&check.stream, &packet);
    if (got < 0) return false;
    if (got == 0) {
      if (!NextPage(check, fd, offset, page)) return false;
      // Pages of other streams (a multiplexed file) are not this stream's.
      if (ogg_page_serialno(&page) == check.stream.serialno) ogg_stream_pagein(&check.stream, &page);
      continue;
    }
    if (vorbis_synthesis_headerin(&check.info, &check.comment, &packet) != 0) return false;
    ++headers;
  }
  return true;
}
