/*
 * Connects giflib's read and write callbacks to an image source and a stream. Each object passes
 * itself as giflib's user data, and the static callbacks get it back from there; it must therefore
 * stay where it is while the file is open.
 */
#include "image_io/gif_context.h"

GifReading::GifReading(const ImageSource &source) : source_(source)
{
    // giflib calls Read during this call already, so the source and offset have to be initialised
    // before it.
    file_ = DGifOpen(this, Read, &openError_);
}

GifReading::~GifReading()
{
    if (file_ != nullptr)
        DGifCloseFile(file_, nullptr);
}

// giflib asks for exact counts; fewer bytes than asked is the file's end.
int GifReading::Read(GifFileType *file, GifByteType *into, int length)
{
    auto *reading = static_cast<GifReading *>(file->UserData);
    if (length <= 0 || !reading->source_.ReadAt(reading->offset_, into, static_cast<uint64_t>(length)))
        return 0;
    reading->offset_ += static_cast<uint64_t>(length);
    return length;
}

GifWriting::GifWriting(IStream *stream) : stream_(stream)
{
    int error = 0;
    file_ = EGifOpen(this, Write, &error);
}

GifWriting::~GifWriting()
{
    Close();
}

bool GifWriting::Close()
{
    if (file_ != nullptr && EGifCloseFile(file_, nullptr) != GIF_OK)
        failed_ = true;
    // Cleared so that the destructor, after an explicit Close(), does not close the file twice.
    file_ = nullptr;
    return !failed_;
}

int GifWriting::Write(GifFileType *file, const GifByteType *from, int length)
{
    auto *writing = static_cast<GifWriting *>(file->UserData);
    ULONG written = 0;
    const HRESULT result = writing->stream_->Write(from, static_cast<ULONG>(length), &written);
    if (FAILED(result) || written != static_cast<ULONG>(length)) {
        // Remembered here, so that Close() reports a short write even where giflib does not.
        writing->failed_ = true;
        return 0;
    }
    return length;
}
