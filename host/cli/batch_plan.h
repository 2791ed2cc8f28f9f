// What a batch will write: an output for each input under -O, in the same
// layout below it as the input had below what was named, in --format or
// else in the input's own format. The whole batch is planned before any
// file runs, and before it is split into shards, so that every shard
// agrees on the outputs and a clash is found at once.
#pragma once

#include "cli/batch_inputs.h"
#include "cli/folders.h"
#include "image_io/image_format.h"

#include <optional>

#include <string>
#include <vector>

struct BatchItem {
    std::string input;  // as the user named it, printed with the batch's separator
    std::string output;
};

// The one separator a batch prints its paths with: the first the user typed,
// in the output folder, else in the names given; else the one people type
// where kelhost runs ('/' under Wine, '\\' on Windows).
char PrintedSeparator(const std::string &outputDir, const std::vector<std::string> &names);

// The outputs in `outputDir`, in `format` or else each in its input's own,
// printed with `separator`. False, with `error` set, when two inputs would be
// written to one output, which the file system takes in any case: neither
// would survive.
bool PlanBatch(const std::optional<ImageFormat> &format, const std::string &outputDir, char separator,
               const std::vector<BatchInput> &inputs, std::vector<BatchItem> &items, std::string &error);

// Every Nth item from the Kth (K from 1): the shard this machine runs.
std::vector<BatchItem> TakeShard(const std::vector<BatchItem> &items, unsigned index, unsigned count);

// The folder of every output, with every level that is missing, made into
// `folders`. False, with `error` set, when one cannot be made.
bool MakeOutputFolders(const std::vector<BatchItem> &items, MadeFolders &folders, std::string &error);
