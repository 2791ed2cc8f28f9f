// giflib's files, owned: a decoder reading an image source, an encoder
// writing a stream.
#pragma once

#include "image_io/image_source.h"

#include <gif_lib.h>

#include <objidl.h>

#include <cstdint>

// A decoder on `source`, its screen descriptor read; its file is null when
// giflib cannot open it, and openError() says why.
class GifReading {
public:
    explicit GifReading(const ImageSource &source);
    ~GifReading();
    GifReading(const GifReading &) = delete;
    GifReading &operator=(const GifReading &) = delete;

    GifFileType *file() const { return file_; }
    int openError() const { return openError_; }

private:
    static int Read(GifFileType *file, GifByteType *into, int length);

    const ImageSource &source_;
    uint64_t offset_ = 0;
    int openError_ = 0;
    GifFileType *file_ = nullptr;
};

// An encoder writing into `stream`; its file is null when giflib cannot
// make one. Close() writes the trailer; an encoder never closed is closed
// by the destructor, whose output is then thrown away.
class GifWriting {
public:
    explicit GifWriting(IStream *stream);
    ~GifWriting();
    GifWriting(const GifWriting &) = delete;
    GifWriting &operator=(const GifWriting &) = delete;

    GifFileType *file() const { return file_; }
    // False when the trailer, or any write before it, could not be made
    // whole: giflib checks none of the trailer's.
    bool Close();

private:
    static int Write(GifFileType *file, const GifByteType *from, int length);

    IStream *stream_;
    bool failed_ = false;
    GifFileType *file_ = nullptr;
};
