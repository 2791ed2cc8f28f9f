// What the user asked kelhost to do, as one record. The command line fills
// it; the host core and the batch runner take it and know nothing of options.
#pragma once

#include "image_files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// As an input, standard input; as `-o`, standard output.
constexpr char kStandardStream[] = "-";

enum class HostAction { List, About, Run, Batch, Check, Convert };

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

// `check`: what to check and how to report it.
struct CheckRequest {
    std::string plugin;
    std::optional<std::string> jsonPath;  // "-" for standard output
    std::optional<std::string> junitPath;
    uint32_t seed = 1;
    uint32_t runs = 200;                  // random contexts per filter
    double timeoutSeconds = 10;           // for each call into the plug-in
    std::optional<std::string> filter;    // an id (any case) or an index; none: every filter
    bool strict = false;                  // warnings fail too
    bool listCodes = false;               // print the table of finding codes instead of checking
};

// The time limit of each file of a batch when --timeout is not given.
constexpr unsigned kBatchTimeoutSeconds = 300;

struct HostRequest {
    HostAction action = HostAction::List;
    std::string pluginPath;
    unsigned timeoutSeconds = 0; // 0: no limit on loading the plug-in and running the filter
    bool interactive = false;    // leave message boxes (and the parameter dialog) to the user
    bool json = false;           // list and batch: print JSON

    // run and batch
    std::string filter;              // an id (any case) or an index; empty: a conversion, no plug-in
    std::vector<std::string> inputs; // one for run, one or more for a batch
    std::string outputPath;          // run: -o
    std::string outputDir;           // batch: -O
    // --format: the format of -O's outputs (none: each in its input's own), or
    // of standard output's with -o -, which needs one.
    std::optional<ImageFormat> outputFormat;
    unsigned jobs = 0;               // batch: children at a time; 0: one per processor
    bool recursive = false;          // batch: -r, folders named are walked
    bool quiet = false;              // batch: only failures and the summary
    bool dryRun = false;             // batch: print what would be written, run nothing
    unsigned shardIndex = 1;         // batch: --shard K/N, every Nth file from the Kth
    unsigned shardCount = 1;
    int jpegQuality = 90;            // --quality, 1 to 100
    bool lossless = false;           // --lossless: WebP outputs lossless
    bool keepPartial = false;        // write what a cancelled filter left
    bool strip = false;              // write none of the input's metadata
    bool autoOrient = false;         // turn the picture upright by its EXIF orientation first
    bool dialog = false;             // show the filter's parameter dialog first
    std::string chooseWord;          // the entry to select in a plug-in's drop-down list; empty: none
    long cancelAfter = 0;            // answer 1 at this cancel query; 0: only Ctrl+C cancels
    std::vector<ParamValue> params;
    SelectionRequest selection;

    CheckRequest check;
};
