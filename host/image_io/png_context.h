// libspng's contexts, owned: a decoder reading an image source, an encoder
// writing a stream.
#pragma once

#include "image_io/image_source.h"

#include <spng.h>

#include <objidl.h>

#include <cstdint>

// A decoder on `source`, limited to the pictures the host reads; its
// context is null when libspng cannot make one.
class PngReading {
public:
    explicit PngReading(const ImageSource &source);
    ~PngReading();
    PngReading(const PngReading &) = delete;
    PngReading &operator=(const PngReading &) = delete;

    spng_ctx *context() const { return context_; }

private:
    static int Read(spng_ctx *, void *user, void *into, size_t length);

    const ImageSource &source_;
    uint64_t offset_ = 0;
    spng_ctx *context_ = nullptr;
};

// An encoder writing into `stream`.
class PngWriting {
public:
    explicit PngWriting(IStream *stream);
    ~PngWriting();
    PngWriting(const PngWriting &) = delete;
    PngWriting &operator=(const PngWriting &) = delete;

    spng_ctx *context() const { return context_; }

private:
    static int Write(spng_ctx *, void *user, void *from, size_t length);

    IStream *stream_;
    spng_ctx *context_ = nullptr;
};
