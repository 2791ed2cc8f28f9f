/*
 * Connects libspng's read and write callbacks to an image source and a COM stream. The callbacks
 * receive `this`, and the source and stream are borrowed, so all of them must outlive the coding.
 */
#include "image_io/png_context.h"

#include "image_io/loaded_image.h"

PngReading::PngReading(const ImageSource &source) : source_(source), context_(spng_ctx_new(0))
{
    if (context_ == nullptr)
        return;
    spng_set_image_limits(context_, kMaxImageSide, kMaxImageSide);
    // On failure the context becomes null, the one sign of it that callers test; the destructor's
    // spng_ctx_free accepts null.
    if (spng_set_png_stream(context_, Read, this) != 0) {
        spng_ctx_free(context_);
        context_ = nullptr;
    }
}

PngReading::~PngReading()
{
    spng_ctx_free(context_);
}

int PngReading::Read(spng_ctx *, void *user, void *into, size_t length)
{
    auto *reading = static_cast<PngReading *>(user);
    if (!reading->source_.ReadAt(reading->offset_, into, length))
        return SPNG_IO_EOF;
    // Advances only after a full read, as libspng asks for consecutive pieces.
    reading->offset_ += length;
    return 0;
}

PngWriting::PngWriting(IStream *stream) : stream_(stream), context_(spng_ctx_new(SPNG_CTX_ENCODER))
{
    if (context_ != nullptr && spng_set_png_stream(context_, Write, this) != 0) {
        spng_ctx_free(context_);
        context_ = nullptr;
    }
}

PngWriting::~PngWriting()
{
    spng_ctx_free(context_);
}

int PngWriting::Write(spng_ctx *, void *user, void *from, size_t length)
{
    auto *writing = static_cast<PngWriting *>(user);
    ULONG written = 0;
    const HRESULT result = writing->stream_->Write(from, static_cast<ULONG>(length), &written);
    // A stream may report success for a partial write, so the count is compared too.
    return SUCCEEDED(result) && written == length ? 0 : SPNG_IO_ERROR;
}
