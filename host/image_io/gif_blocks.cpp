/*
 * Appends and removes the tail that follows an XMP packet in a GIF. Both directions build it with
 * the same function, so what one adds the other recognises and cuts off.
 */
#include "image_io/gif_blocks.h"

namespace {

std::string MagicTrailer()
{
    std::string trailer(1, '\x01');
    for (int value = 255; value >= 0; --value)
        trailer += static_cast<char>(value);
    return trailer;
}

} // namespace

std::string GifXmpWithTrailer(const std::string &packet)
{
    return packet + MagicTrailer();
}

std::string GifXmpFromBlocks(const std::string &blocks)
{
    static const std::string trailer = MagicTrailer();
    // The length is tested first because the subtraction would wrap for shorter data.
    if (blocks.size() < trailer.size() || blocks.compare(blocks.size() - trailer.size(), trailer.size(), trailer) != 0)
        return {};
    return blocks.substr(0, blocks.size() - trailer.size());
}
