#pragma once
// The check made before an Ogg Vorbis file is given to libsndfile: the
// library leaks the decoder's info record (about 6 KB) every time a file's
// Vorbis headers are cut short or damaged, so such a file is refused here
// first, with every record of the check released.
// True unless fd holds an Ogg Vorbis stream whose three headers cannot be
// read whole (files of other kinds pass: they are the library's to judge).
// Reads at the descriptor's start without moving its position.
bool VorbisHeadersReadable(int fd);
