/*
 * Loading wraps a path or the whole of standard input in an ImageSource, and LoadFrom hands it to
 * the reader its contents select. Saving turns the bitmap into a SectionView, which Encode passes
 * to the chosen format's writer with a stream to a file or to memory. Both save functions gather
 * notes in a local list and hand them over only on success. For a file, the stream must be
 * finished before the replacement is committed.
 */
#include "image_io/image_files.h"

#include "image_io/checked_file_stream.h"
#include "image_io/format_table.h"
#include "image_io/memory_stream.h"
#include "image_io/metadata_writer.h"
#include "image_io/replacement_file.h"
#include "image_io/section_view.h"
#include "win32/path_parts.h"
#include "win32/standard_streams.h"
#include "win32/system_error_text.h"
#include "win32/wide_text.h"

#include <windows.h>

namespace {

// True for a folder as well as a file, since only the presence of attributes is tested.
bool Exists(const std::string &path)
{
    return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each file by its contents, whatever its name says: the reader of the
// format whose signature it starts with.
bool LoadFrom(const ImageSource &source, LoadedImage &loaded, std::string &error)
{
    const ImageFormatRow *row = RowOfContents(source);
    if (row == nullptr) {
        error = "'" + source.name() + "' is not an image kelhost can read (" + ReadFormatNames() + ")";
        return false;
    }
    return row->reader(source, loaded, error);
}

} // namespace

bool LoadImageFile(const std::string &path, LoadedImage &loaded, std::string &error)
{
    // Tested before opening, so that a missing file gets this plain message and not a system error
    // text.
    if (!Exists(path)) {
        error = "'" + path + "' does not exist";
        return false;
    }
    const ImageSource source(path);
    if (!source.opened()) {
        // Most often another program has it open (a sharing violation),
        // which says nothing about the file itself.
        error = "'" + path + "' cannot be read: " + SystemErrorText(source.openError());
        return false;
    }
    return LoadFrom(source, loaded, error);
}

bool LoadStandardInput(LoadedImage &loaded, std::string &error)
{
    // Shared ownership lets the source, and whoever keeps its bytes() pointer, use one buffer
    // without copying it.
    auto bytes = std::make_shared<std::vector<BYTE>>();
    if (!ReadStandardInput(*bytes, error))
        return false;
    if (bytes->empty()) {
        error = "standard input is empty: pipe a picture in, or name a file instead of '-'";
        return false;
    }
    return LoadFrom(ImageSource(std::move(bytes), kStandardInputName), loaded, error);
}

namespace {

bool FolderExists(const std::string &folder)
{
    // An empty folder passes, so a path for which FolderOf gives none is not refused here.
    if (folder.empty())
        return true;
    const DWORD attributes = GetFileAttributesW(WideText(folder).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so it must be ruled
    // out as well as the mask tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool DescribeWritable(HBITMAP image, SectionView &view, std::string &error)
{
    if (ViewSection(image, view))
        return true;
    error = "the plug-in left no device-independent image (a device bitmap or a deleted handle)";
    return false;
}

// The picture in the format of `options`, into `stream`; `output` names it
// in the notes.
bool Encode(IStream *stream, const SectionView &view, const SaveOptions &options, const std::string &output,
            std::string &error, std::vector<std::string> &notes)
{
    const ImageFormatRow &row = RowOf(options.format);
    if (row.writer != nullptr)
        return row.writer(stream, view, options, output, error, notes);
    error = std::string("kelhost writes no ") + row.name + " files";
    return false;
}

} // namespace

// Runs the same test as both save functions and drops the view, so a caller can learn of a refusal
// before saving.
bool IsWritableImage(HBITMAP image, std::string &error)
{
    SectionView view;
    return DescribeWritable(image, view, error);
}

bool SaveImageFile(const std::string &path, HBITMAP image, const SaveOptions &options, std::string &error,
                   std::vector<std::string> &notes)
{
    SectionView view;
    if (!DescribeWritable(image, view, error))
        return false;
    const std::string folder = FolderOf(path);
    if (!FolderExists(folder)) {
        error = "cannot write '" + path + "': the folder '" + folder + "' does not exist";
        return false;
    }
    ReplacementFile output(path);
    if (!output.Opened(error))
        return false;
    // These are the notes, despite the name; `notes` itself stays untouched unless the save
    // succeeds.
    std::vector<std::string> kept;
    const ComPtr<CheckedFileStream> stream = CheckedFileStream::OnFile(output.handle());
    // Kept apart from `error`, because Finish reports there and its reason wins when both fail.
    std::string encodeError;
    const bool encoded = Encode(stream.get(), view, options, path, encodeError, kept);
    // A failed write is the stream's to tell first: an encoder may report it
    // only as a failure of its own, or not at all.
    const bool written = stream->Finish(error);
    if (written && !encoded)
        error = encodeError;
    if (!written || !encoded) {
        error = "cannot write '" + path + "': " + error + "; " + (Exists(path) ? "it was left as it was" : "nothing written");
        return false;
    }
    // Reached only when both the encoder and the stream succeeded; an incomplete file must not
    // replace the target.
    if (!output.Commit(error))
        return false;
    NoteWhatIsNotKept(view, options, path, kept);
    notes.insert(notes.end(), kept.begin(), kept.end());
    return true;
}

bool SaveImageToStandardOutput(HBITMAP image, const SaveOptions &options, std::string &error,
                               std::vector<std::string> &notes)
{
    SectionView view;
    if (!DescribeWritable(image, view, error))
        return false;
    // Nothing goes out until Encode has succeeded, because bytes already piped to a reader cannot
    // be taken back.
    const ComPtr<MemoryStream> memory = MemoryStream::Create();
    std::vector<std::string> kept;
    if (!Encode(memory.get(), view, options, kStandardOutputName, error, kept)) {
        error = "cannot write standard output: " + error + "; nothing written";
        return false;
    }
    if (!WriteStandardOutput(memory->bytes().data(), memory->bytes().size(), error))
        return false;
    NoteWhatIsNotKept(view, options, kStandardOutputName, kept);
    notes.insert(notes.end(), kept.begin(), kept.end());
    return true;
}
