// What one run of a filter is asked to do: the plug-in and its filter (or
// chain), the parameter values and the selection, the limits, and the files
// it reads and writes with how they are written. The command line fills it
// (as part of its request), the batch hands it to each child; the run knows
// nothing of options.
#pragma once

#include "image_io/image_files.h"

#include <optional>
#include <string>
#include <vector>

// As an input, standard input; as `-o`, standard output.
constexpr char kStandardStream[] = "-";

struct ParamValue {
    unsigned index;
    int value;
};

// The selection the user asked for; built into points once the image is read.
enum class SelectionKind { None, Rectangle, Mask, Points };

struct SelectionRequest {
    SelectionKind kind = SelectionKind::None;
    long x = 0, y = 0, width = 0, height = 0; // --select: top left, then size
    std::string path;                         // --mask, --points
};

struct RunRequest {
    std::string pluginPath;
    unsigned timeoutSeconds = 0; // 0: no limit on loading the plug-in and running the filter
    bool interactive = false;    // leave message boxes (and the parameter dialog) to the user

    std::string filter;              // an id (any case) or an index; empty: a conversion, no plug-in
    std::vector<std::string> inputs; // one for run, one or more for a batch
    std::string outputPath;          // run: -o
    // --format: the format of -O's outputs (none: each in its input's own), or
    // of standard output's with -o -, which needs one.
    std::optional<ImageFormat> outputFormat;
    int quality = 90;            // --quality, 1 to 100
    bool lossless = false;           // --lossless: WebP outputs lossless
    bool keepPartial = false;        // write what a cancelled filter left
    bool strip = false;              // write none of the input's metadata
    bool autoOrient = false;         // turn the picture upright by its EXIF orientation first
    bool dialog = false;             // show the filter's parameter dialog first
    std::string chooseWord;          // the entry to select in a plug-in's drop-down list; empty: none
    long cancelAfter = 0;            // answer 1 at this cancel query; 0: only Ctrl+C cancels
    std::vector<ParamValue> params;
    SelectionRequest selection;
};
