#include "metadata_blocks.h"

#include "exif_block.h"
#include "format_table.h"
#include "metadata_writer.h"

#include <wincodec.h>

std::string ExifToWrite(const ImageMetadata &metadata)
{
    return metadata.turnedUpright ? ExifSayingUpright(metadata.blocks().exif) : metadata.blocks().exif;
}

void NoteBlocksNotCopied(const SaveOptions &options, const std::string &output, std::vector<std::string> &notes)
{
    // A PNG's text chunks go into a PNG only.
    const size_t texts = Holds(options.format, kHoldsTexts) ? 0 : options.metadata.blocks().texts.size();
    // The system's codecs copy their own blocks into an output of the same
    // format (a TIFF into a TIFF).
    const GUID *container = RowOf(options.format).systemContainer;
    const bool copied = Holds(options.format, kHoldsOwnBlocks) && container != nullptr &&
                        options.metadata.container == *container;
    const size_t count = (copied ? 0 : options.metadata.metadataBlocks) + texts;
    if (options.strip || count == 0)
        return;
    notes.push_back("'" + output + "' keeps none of the input's " + std::to_string(count) +
                    " metadata blocks (EXIF, XMP, IPTC and the like): they are kept only in an output of the "
                    "input's own format");
}
