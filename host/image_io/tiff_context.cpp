/*
 * Connects libtiff to an image source for reading or to a stream for writing, through client calls
 * that get the TiffFile back from the handle. Both constructors go through Open, which gives the
 * library those calls and the two message handlers. What it reports is gathered in `error_` and
 * `warnings_`, and Close takes the first into account. The source or stream is only borrowed and
 * must outlive the object.
 */
#include "image_io/tiff_context.h"

#include "image_io/loaded_image.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::string Worded(const char *module, const char *format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, arguments);
    // The library puts the file's name first, and the handles have none.
    const char *message = std::strncmp(text, ": ", 2) == 0 ? text + 2 : text;
    return module != nullptr && *module != '\0' ? std::string(module) + ": " + message : std::string(message);
}

// The library's process-wide handlers would print to standard error, for a
// message given before a handle has its own (or for none at all).
struct QuietLibrary {
    QuietLibrary()
    {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    }
};

// The largest single block the library may reserve: a strip, a tile or a
// tag's values of a picture the host reads are far smaller.
constexpr tmsize_t kLargestBlock = tmsize_t(1) << 30;

} // namespace

// The client calls libtiff reads and writes through.
struct TiffCalls {
    static TiffFile &Of(thandle_t handle) { return *static_cast<TiffFile *>(handle); }

    static tmsize_t Read(thandle_t handle, void *into, tmsize_t count)
    {
        TiffFile &file = Of(handle);
        const uint64_t size = file.source_->size();
        // An offset at or past the end leaves nothing to read, so the result is 0, not an error.
        // With 100 bytes and the offset at 90, a call for 20 gets 10.
        const uint64_t left = file.offset_ < size ? size - file.offset_ : 0;
        const uint64_t got = std::min<uint64_t>(left, static_cast<uint64_t>(count));
        if (got != 0 && !file.source_->ReadAt(file.offset_, into, got))
            return -1;
        file.offset_ += got;
        return static_cast<tmsize_t>(got);
    }
    static tmsize_t NoWrite(thandle_t, void *, tmsize_t) { return -1; }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence)
    {
        TiffFile &file = Of(handle);
        const uint64_t from = whence == SEEK_CUR ? file.offset_ : whence == SEEK_END ? file.source_->size() : 0;
        // The sum is unsigned, so a negative move wraps round to the right place: from 50, a move
        // of -10 gives 40. Nothing is checked here; Read copes with an offset past the end.
        file.offset_ = from + offset;
        return file.offset_;
    }
    static toff_t Size(thandle_t handle) { return Of(handle).source_->size(); }
    // A picture already in memory (from standard input) is read in place.
    static int Map(thandle_t handle, void **base, toff_t *size)
    {
        // Returning 0 sends the library to Read instead. The const is cast off to fit the call's
        // signature; the bytes stay the source's, so Unmap has nothing to release.
        const ImageBytes &bytes = Of(handle).source_->bytes();
        if (!bytes)
            return 0;
        *base = const_cast<BYTE *>(bytes->data());
        *size = bytes->size();
        return 1;
    }

    static tmsize_t StreamRead(thandle_t handle, void *into, tmsize_t count)
    {
        ULONG got = 0;
        return SUCCEEDED(Of(handle).stream_->Read(into, static_cast<ULONG>(count), &got)) ? tmsize_t(got) : -1;
    }
    static tmsize_t StreamWrite(thandle_t handle, void *from, tmsize_t count)
    {
        ULONG written = 0;
        return SUCCEEDED(Of(handle).stream_->Write(from, static_cast<ULONG>(count), &written)) ? tmsize_t(written)
                                                                                             : -1;
    }
    static toff_t StreamSeek(thandle_t handle, toff_t offset, int whence)
    {
        LARGE_INTEGER move;
        move.QuadPart = static_cast<LONGLONG>(offset);
        const DWORD origin = whence == SEEK_CUR ? STREAM_SEEK_CUR : whence == SEEK_END ? STREAM_SEEK_END : STREAM_SEEK_SET;
        ULARGE_INTEGER position = {};
        return SUCCEEDED(Of(handle).stream_->Seek(move, origin, &position)) ? position.QuadPart : toff_t(-1);
    }
    static toff_t StreamSize(thandle_t handle)
    {
        STATSTG stat = {};
        return SUCCEEDED(Of(handle).stream_->Stat(&stat, STATFLAG_NONAME)) ? stat.cbSize.QuadPart : 0;
    }
    // The source and the stream belong to the caller, so closing the handle leaves them open.
    static int Close(thandle_t) { return 0; }
    static int NoMap(thandle_t, void **, toff_t *) { return 0; }
    static void Unmap(thandle_t, void *, toff_t) {}
};

TiffFile::TiffFile(const ImageSource &source) : source_(&source)
{
    Open("r", this, TiffCalls::Read, TiffCalls::NoWrite, TiffCalls::Seek, TiffCalls::Size,
         source.bytes() ? TiffCalls::Map : TiffCalls::NoMap);
}

TiffFile::TiffFile(IStream *stream) : stream_(stream)
{
    Open("w", this, TiffCalls::StreamRead, TiffCalls::StreamWrite, TiffCalls::StreamSeek, TiffCalls::StreamSize,
         TiffCalls::NoMap);
}

void TiffFile::Open(const char *mode, thandle_t handle, TIFFReadWriteProc read, TIFFReadWriteProc write,
                    TIFFSeekProc seek, TIFFSizeProc size, TIFFMapFileProc map)
{
    static const QuietLibrary quiet;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        error_ = "out of memory";
        return;
    }
    // The handlers go in before the open call, so that a refusal to open is worded in `error_`
    // too. They keep `this`, as the handle does, so the object has to stay at one address.
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLargestBlock);
    // The library maps a file it reads through the map call, which offers
    // only what is already in memory.
    tiff_ = TIFFClientOpenExt("", mode, handle, read, write, seek, TiffCalls::Close, size, map, TiffCalls::Unmap,
                              options);
    TIFFOpenOptionsFree(options);
    // The stock text serves only when the library failed without a message.
    if (tiff_ == nullptr && error_.empty())
        error_ = "not a TIFF libtiff can open";
}

TiffFile::~TiffFile()
{
    if (tiff_ != nullptr)
        TIFFClose(tiff_);
}

bool TiffFile::Close()
{
    // TIFFClose returns nothing, so the flush comes first to learn whether the last writes went
    // through. An error from an earlier call, or from the closing itself, also makes the result
    // false. With `tiff_` null afterwards the destructor does not close twice, and a second Close
    // returns false.
    const bool flushed = tiff_ != nullptr && TIFFFlush(tiff_) != 0;
    if (tiff_ != nullptr)
        TIFFClose(tiff_);
    tiff_ = nullptr;
    return flushed && error_.empty();
}

int TiffFile::OnError(TIFF *, void *user, const char *module, const char *format, va_list arguments)
{
    auto *file = static_cast<TiffFile *>(user);
    if (file->error_.empty())
        file->error_ = Worded(module, format, arguments);
    // Nonzero tells the library the message is dealt with, so it does not go on to the
    // process-wide handler.
    return 1;
}

int TiffFile::OnWarning(TIFF *, void *user, const char *module, const char *format, va_list arguments)
{
    auto *file = static_cast<TiffFile *>(user);
    const std::string warning = Worded(module, format, arguments);
    if (std::find(file->warnings_.begin(), file->warnings_.end(), warning) == file->warnings_.end())
        file->warnings_.push_back(warning);
    return 1;
}
