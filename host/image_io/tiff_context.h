// libtiff's handles, owned, each with what the library said on the way: a
// reader on an image source, a writer on a stream. The library's errors and
// warnings come here, never to standard error, for the host's one-line
// refusal and its notes.
#pragma once

#include "image_io/image_source.h"

#include <tiffio.h>

#include <objidl.h>

#include <cstdint>
#include <string>
#include <vector>

class TiffFile {
public:
    // Reads `source`, at its first directory; get() is null when libtiff
    // cannot open it, and error() says why.
    explicit TiffFile(const ImageSource &source);
    // Writes a new file into `stream`, which is read back too where a
    // directory is changed after it was written.
    explicit TiffFile(IStream *stream);
    ~TiffFile();
    TiffFile(const TiffFile &) = delete;
    TiffFile &operator=(const TiffFile &) = delete;

    TIFF *get() const { return tiff_; }
    // The library's first error, as it words it; empty while there is none.
    const std::string &error() const { return error_; }
    // Its warnings, each once.
    const std::vector<std::string> &warnings() const { return warnings_; }
    // Writes what is left and lets the file go; false when that failed.
    bool Close();

private:
    static int OnError(TIFF *, void *user, const char *module, const char *format, va_list arguments);
    static int OnWarning(TIFF *, void *user, const char *module, const char *format, va_list arguments);
    void Open(const char *mode, thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write,
              TIFFSeekProc seek, TIFFSizeProc size, TIFFMapFileProc map);

    // The source read, and where; or the stream written.
    const ImageSource *source_ = nullptr;
    uint64_t offset_ = 0;
    IStream *stream_ = nullptr;
    TIFF *tiff_ = nullptr;
    std::string error_;
    std::vector<std::string> warnings_;

    friend struct TiffCalls;
};
