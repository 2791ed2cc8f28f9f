/*
 * Writes pictures through the Windows Imaging Component and reads back what a codec file holds, so
 * tests can check both directions with the system's own codecs. Writing encodes into a memory
 * stream first and copies the finished bytes to disk afterwards. Reading collects size, format,
 * resolution, palette, colour profiles and a count of metadata blocks from the first frame. A last
 * helper works on PNG bytes directly, adding chunks to a finished file.
 */
#include "tests/support/codec_file.h"

#include "tests/support/png_bytes.h"
#include "win32/com_ptr.h"
#include "win32/wide_text.h"

#include <gtest/gtest.h>

#include <wincodecsdk.h>

#include <algorithm>

namespace {

// COM must be initialised on this thread first. The result of the creation is not reported;
// callers test the pointer for null.
ComPtr<IWICImagingFactory> Factory()
{
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void **>(factory.put()));
    return factory;
}

// The made rows, a band of them at a time.
HRESULT WriteMadeRows(IWICBitmapFrameEncode *frame, const CodecPicture &picture)
{
    // One band buffer is reused, so a tall picture never needs its full size in memory. A height
    // of 150 goes out as 64, 64 and 22 rows, and row 70 is made at row 6 of the second band.
    constexpr int kBandRows = 64;
    std::vector<BYTE> band(size_t(picture.stride) * kBandRows);
    for (int top = 0; top < picture.height; top += kBandRows) {
        const int rows = std::min(kBandRows, picture.height - top);
        for (int y = 0; y < rows; ++y)
            picture.makeRow(top + y, band.data() + size_t(picture.stride) * y);
        const HRESULT result = frame->WritePixels(UINT(rows), picture.stride, picture.stride * UINT(rows), band.data());
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

// The calls follow the order the encoder demands: the frame is initialised before its size,
// resolution, format and palette are set, and pixels come after those. The first failure skips the
// remaining steps and is the result returned.
HRESULT Encode(IWICImagingFactory *factory, IStream *stream, const CodecPicture &picture)
{
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    HRESULT result = factory->CreateEncoder(picture.container, nullptr, encoder.put());
    if (SUCCEEDED(result))
        result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result))
        result = encoder->CreateNewFrame(frame.put(), options.put());
    if (SUCCEEDED(result))
        result = frame->Initialize(options.get());
    if (SUCCEEDED(result))
        result = frame->SetSize(UINT(picture.width), UINT(picture.height));
    if (SUCCEEDED(result))
        result = frame->SetResolution(picture.dpi, picture.dpi);
    // SetPixelFormat overwrites its argument with the closest format the codec supports. The rows
    // are laid out for the requested format, so a substitute is treated as a failure instead of
    // being written with the wrong layout.
    WICPixelFormatGUID granted = picture.format;
    if (SUCCEEDED(result))
        result = frame->SetPixelFormat(&granted);
    if (SUCCEEDED(result) && granted != picture.format)
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(result) && !picture.palette.empty()) {
        ComPtr<IWICPalette> palette;
        result = factory->CreatePalette(palette.put());
        if (SUCCEEDED(result))
            result = palette->InitializeCustom(const_cast<WICColor *>(picture.palette.data()),
                                               UINT(picture.palette.size()));
        if (SUCCEEDED(result))
            result = frame->SetPalette(palette.get());
    }
    // Rows come from makeRow when it is set, otherwise from the ready-made buffer in one call.
    if (SUCCEEDED(result))
        result = picture.makeRow ? WriteMadeRows(frame.get(), picture)
                                 : frame->WritePixels(UINT(picture.height), picture.stride, UINT(picture.rows.size()),
                                                      const_cast<BYTE *>(picture.rows.data()));
    // The frame has to be committed before the encoder that contains it.
    if (SUCCEEDED(result))
        result = frame->Commit();
    if (SUCCEEDED(result))
        result = encoder->Commit();
    return result;
}

} // namespace

std::string CodecFileBytes(const CodecPicture &picture)
{
    // Declared first so that it is destroyed last, after the COM pointers below have been
    // released.
    const ComLibrary com;
    const ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IStream> memory;
    // TRUE makes the stream free its memory when released, so the bytes must be copied out before
    // this function returns.
    EXPECT_TRUE(factory && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put())));
    if (!factory || !memory)
        return std::string();
    const HRESULT result = Encode(factory.get(), memory.get(), picture);
    EXPECT_TRUE(SUCCEEDED(result)) << "the codec cannot write this picture: 0x" << std::hex << result;
    // The stream's size is needed because the memory block behind it can be larger than the data
    // written.
    STATSTG stat = {};
    HGLOBAL global = nullptr;
    if (FAILED(result) || FAILED(memory->Stat(&stat, STATFLAG_NONAME)) ||
        FAILED(GetHGlobalFromStream(memory.get(), &global)))
        return std::string();
    const std::string bytes(static_cast<const char *>(GlobalLock(global)), size_t(stat.cbSize.QuadPart));
    GlobalUnlock(global);
    return bytes;
}

void WriteCodecFile(const std::string &path, const CodecPicture &picture)
{
    const std::string bytes = CodecFileBytes(picture);
    // Encoding failures arrive as an empty string, as CodecFileBytes returns a value and so cannot
    // use ASSERT itself.
    ASSERT_FALSE(bytes.empty());
    const HANDLE file = CreateFileW(WideText(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Covers a failed write as well, since `written` then falls short of the size.
    ASSERT_EQ(written, bytes.size()) << path;
}

CodecFileInfo ReadCodecFileInfo(const std::string &path)
{
    const ComLibrary com;
    CodecFileInfo info;
    const ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (!factory ||
        FAILED(factory->CreateDecoderFromFilename(WideText(path).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())))
        return info;
    // Set once the first frame is open; until then the caller gets a record that says nothing was
    // read.
    info.read = true;
    frame->GetSize(&info.width, &info.height);
    frame->GetPixelFormat(&info.format);
    frame->GetResolution(&info.dpiX, &info.dpiY);
    ComPtr<IWICPalette> palette;
    UINT count = 0;
    // CopyPalette fails for a frame without a palette, which leaves info.palette empty and is no
    // error.
    if (SUCCEEDED(factory->CreatePalette(palette.put())) && SUCCEEDED(frame->CopyPalette(palette.get())) &&
        SUCCEEDED(palette->GetColorCount(&count))) {
        info.palette.resize(count);
        palette->GetColors(count, info.palette.data(), &count);
    }
    UINT contexts = 0;
    // The first call asks just for the number of contexts.
    if (SUCCEEDED(frame->GetColorContexts(0, nullptr, &contexts)) && contexts != 0) {
        // GetColorContexts fills contexts that already exist and takes an array of raw pointers,
        // so `owned` holds the references while `raw` is passed.
        std::vector<ComPtr<IWICColorContext>> owned(contexts);
        std::vector<IWICColorContext *> raw;
        for (ComPtr<IWICColorContext> &context : owned) {
            factory->CreateColorContext(context.put());
            raw.push_back(context.get());
        }
        frame->GetColorContexts(contexts, raw.data(), &contexts);
        for (IWICColorContext *context : raw) {
            UINT size = 0;
            context->GetProfileBytes(0, nullptr, &size);
            std::string bytes(size, '\0');
            // A context can name a colour space without carrying a profile; with a size of 0 it
            // adds nothing.
            if (size != 0 && SUCCEEDED(context->GetProfileBytes(size, reinterpret_cast<BYTE *>(&bytes[0]), &size)))
                info.profiles.push_back(bytes);
        }
    }
    ComPtr<IWICMetadataBlockReader> blocks;
    if (SUCCEEDED(frame->QueryInterface(__uuidof(IWICMetadataBlockReader), reinterpret_cast<void **>(blocks.put())))) {
        UINT count = 0;
        blocks->GetCount(&count);
        info.metadataBlocks = count;
    }
    return info;
}

std::string WithPngChunks(const std::string &png, const std::vector<std::pair<std::string, std::string>> &chunks)
{
    // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of checksum. The new chunks
    // therefore go in at byte 33, in the order given and ahead of any palette or image data. Input
    // shorter than 33 bytes makes the second substr throw.
    const size_t afterHeader = 8 + 25; // the signature, then IHDR
    std::string extra;
    for (const auto &[type, data] : chunks)
        extra += PngChunk(type, data);
    return png.substr(0, afterHeader) + extra + png.substr(afterHeader);
}
