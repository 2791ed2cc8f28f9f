/*
 * Chooses the EXIF bytes an output receives and counts the text chunks that its format makes it
 * leave out.
 */
#include "image_io/metadata_blocks.h"

#include "image_io/exif_block.h"
#include "image_io/format_table.h"
#include "image_io/metadata_writer.h"

std::string ExifToWrite(const ImageMetadata &metadata)
{
    // TurnUpright sets `turnedUpright`; copied unchanged, the old tag would make a viewer turn the
    // upright pixels a second time.
    return metadata.turnedUpright ? ExifSayingUpright(metadata.blocks().exif) : metadata.blocks().exif;
}

void NoteBlocksNotCopied(const SaveOptions &options, const std::string &output, std::vector<std::string> &notes)
{
    // A PNG's text chunks go into a PNG only.
    const size_t count = Holds(options.format, kHoldsTexts) ? 0 : options.metadata.blocks().texts.size();
    if (options.strip || count == 0)
        return;
    notes.push_back("'" + output + "' keeps none of the input's " + std::to_string(count) +
                    " metadata blocks (EXIF, XMP, IPTC and the like): they are kept only in an output of the "
                    "input's own format");
}
