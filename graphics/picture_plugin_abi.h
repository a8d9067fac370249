#pragma once
// The C interface of picture plug-ins: shared libraries that export
// GetPicture. Plain C, so that plug-ins can be built without the engine's
// sources.
#ifdef __cplusplus
extern "C" {
#endif

// GetPicture(file path, 0, 0, &info, &bits, no callback, 0) decodes the file.
// It returns 0 on success, with two blocks allocated with malloc, which the
// engine frees with free:
//   info: the 40-byte bitmap info header (little-endian, as in a BMP file)
//         followed by the palette of 1-, 4- and 8-bit pictures (4 bytes an
//         entry: blue, green, red, 0; as many entries as the colours-used
//         field says, or all of them when it is 0);
//   bits: the pixel rows, bottom-up, each padded to a multiple of 4 bytes.
// Any other result means no picture; the engine then frees whatever blocks
// were returned.
typedef int (*OrvnGetPicture)(const char* buffer, long length, unsigned int flag, void** info, void** bits,
                              void* progress, long userData);

#ifdef __cplusplus
}
#endif
