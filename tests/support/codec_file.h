// Image files written and read through the platform's imaging codecs, as
// other programs write them: any container and pixel format the codec
// takes, so that tests can hand kelhost the kinds people's files come in.
#pragma once

#include <windows.h>

#include <wincodec.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct CodecPicture {
    GUID container = GUID_ContainerFormatPng;
    GUID format = GUID_WICPixelFormat24bppBGR;
    int width = 0;
    int height = 0;
    std::vector<BYTE> rows;          // top row first, each `stride` bytes
    UINT stride = 0;
    std::vector<WICColor> palette;   // for the indexed formats
    double dpi = 96.0;
    // Where set, each row is made as it is written, `stride` bytes, and
    // `rows` stays empty: for pictures too large to hold.
    std::function<void(int y, BYTE *row)> makeRow;
};

// Fails the test when the codec does not write the picture in exactly its
// own pixel format.
void WriteCodecFile(const std::string &path, const CodecPicture &picture);

// The file's bytes as the codec writes them, without touching the disk.
std::string CodecFileBytes(const CodecPicture &picture);

// A PNG with extra chunks (type, data) after its header, as other programs
// write them.
std::string WithPngChunks(const std::string &png, const std::vector<std::pair<std::string, std::string>> &chunks);

// What the codec reads back from a file: its first frame's size, pixel
// format, resolution and palette.
struct CodecFileInfo {
    bool read = false;
    UINT width = 0;
    UINT height = 0;
    GUID format = {};
    double dpiX = 0;
    double dpiY = 0;
    std::vector<WICColor> palette;
    std::vector<std::string> profiles; // ICC colour profiles
    unsigned metadataBlocks = 0;       // as the decoder counts them
};
CodecFileInfo ReadCodecFileInfo(const std::string &path);
