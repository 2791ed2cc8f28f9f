#include "image_source.h"

#include "com_ptr.h"
#include "file_bytes.h"
#include "format_table.h"
#include "wide_text.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>

ImageSource::ImageSource(const std::string &path)
    : name_(path), file_(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr))
{
    if (!file_)
        openError_ = GetLastError();
    LARGE_INTEGER size = {};
    if (file_ && GetFileSizeEx(file_.get(), &size))
        size_ = static_cast<uint64_t>(size.QuadPart);
}

ImageSource::ImageSource(ImageBytes bytes, const std::string &name)
    : name_(name), bytes_(std::move(bytes)), size_(bytes_->size())
{
}

bool ImageSource::ReadAt(uint64_t offset, void *into, uint64_t count) const
{
    if (offset > size_ || count > size_ - offset)
        return false;
    if (bytes_) {
        std::memcpy(into, bytes_->data() + offset, static_cast<size_t>(count));
        return true;
    }
    auto *target = static_cast<unsigned char *>(into);
    while (count != 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(count, 1u << 26));
        if (!::ReadAt(file_.get(), offset, target, chunk))
            return false;
        target += chunk;
        offset += chunk;
        count -= chunk;
    }
    return true;
}

namespace {

HRESULT CreateDecoderOfClass(IWICImagingFactory *factory, const CLSID &decoderClass, const std::string &path,
                             WICDecodeOptions options, IWICBitmapDecoder **decoder)
{
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> made;
    HRESULT result = factory->CreateStream(stream.put());
    if (SUCCEEDED(result))
        result = stream->InitializeFromFilename(WideText(path).c_str(), GENERIC_READ);
    if (SUCCEEDED(result))
        result = CoCreateInstance(decoderClass, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                                  reinterpret_cast<void **>(made.put()));
    if (SUCCEEDED(result))
        result = made->Initialize(stream.get(), options);
    if (SUCCEEDED(result))
        *decoder = made.release();
    return result;
}

} // namespace

HRESULT ImageSource::CreateDecoder(IWICImagingFactory *factory, WICDecodeOptions options,
                                   IWICBitmapDecoder **decoder) const
{
    if (bytes_)
        return CreateDecoderInMemory(factory, *bytes_, options, decoder);
    // The decoder of the format the file's start names, made by its class,
    // spares the factory's search, which reads every decoder's patterns
    // from the registry for every file (some forty requests to Wine's
    // server a file, which a batch's workers share). A file its start names
    // but its decoder turns down still goes to the factory, whose answer is
    // the one the user is told.
    const ImageFormatRow *row = RowOfContents(*this);
    const CLSID *decoderClass = row != nullptr ? row->systemDecoder : nullptr;
    if (decoderClass != nullptr && SUCCEEDED(CreateDecoderOfClass(factory, *decoderClass, name_, options, decoder)))
        return S_OK;
    return factory->CreateDecoderFromFilename(WideText(name_).c_str(), nullptr, GENERIC_READ, options, decoder);
}

HRESULT CreateDecoderInMemory(IWICImagingFactory *factory, const std::vector<BYTE> &bytes, WICDecodeOptions options,
                              IWICBitmapDecoder **decoder)
{
    // The stream keeps a copy of its own: a compressed picture's bytes,
    // small beside its pixels.
    ComPtr<IStream> stream;
    *stream.put() = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream)
        return E_OUTOFMEMORY;
    return factory->CreateDecoderFromStream(stream.get(), nullptr, options, decoder);
}
