#include "image_files.h"

#include "bmp_reader.h"
#include "bmp_writer.h"
#include "codec_reader.h"
#include "codec_writer.h"
#include "replacement_file.h"
#include "section_view.h"
#include "wide_text.h"

#include <windows.h>

bool LoadImageFile(const std::string &path, LoadedImage &loaded, std::string &error)
{
    if (GetFileAttributesW(WideText(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = "cannot open image '" + path + "'";
        return false;
    }
    return LooksLikeBmp(path) ? LoadBmpFile(path, loaded, error) : LoadWithCodec(path, loaded, error);
}

namespace {

bool DescribeWritable(HBITMAP image, SectionView &view, std::string &error)
{
    if (ViewSection(image, view))
        return true;
    error = "the plug-in left no device-independent image (a device bitmap or a deleted handle)";
    return false;
}

} // namespace

bool IsWritableImage(HBITMAP image, std::string &error)
{
    SectionView view;
    return DescribeWritable(image, view, error);
}

bool SaveImageFile(const std::string &path, HBITMAP image, const SaveOptions &options, std::string &error)
{
    SectionView view;
    if (!DescribeWritable(image, view, error))
        return false;
    ReplacementFile output(path);
    if (!output.Opened(error))
        return false;
    const bool written = options.format == ImageFormat::Bmp
                             ? SaveBmpFile(output.handle(), view, options.alpha, error)
                             : SaveWithCodec(output.handle(), view, options.format, options.jpegQuality, options.alpha, error);
    if (!written) {
        error = "cannot write '" + path + "' (" + error + "); it was left as it was";
        return false;
    }
    return output.Commit(error);
}
