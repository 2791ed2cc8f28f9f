// The host core: carries out one run request on one plug-in. It loads the
// plug-in (under the time limit), builds the selection and parameters, runs
// each filter through the one FilterCall with kelhost's guards (a watchdog,
// the box printer, the crash report) and its console watcher, and writes
// the result; it knows nothing of options. Every failure is one
// line on stderr and the status says which kind it was.
#pragma once

#include "run/exit_status.h"
#include "run/plugin_library.h"
#include "run/report_line.h" // its failures are reported this way
#include "run/run_request.h"

#include <memory>

// The plug-in of the request, loaded within its time limit; null, with the
// line printed and the status in `status`, when it cannot be used.
std::unique_ptr<PluginLibrary> OpenRequestedPlugin(const RunRequest &request, ExitStatus &status);

ExitStatus ShowAbout(const RunRequest &request);

// Where a picture came from, for its output to keep what it carried.
struct ImageOrigin {
    const std::string &path;
    bool alpha;                    // a 32-bit picture's fourth byte is opacity
    const ImageMetadata &metadata;
};

// Reads `input`, a file or "-" for standard input; false, with a one-line
// reason in `error`, when it cannot.
bool LoadInputImage(const std::string &input, LoadedImage &loaded, std::string &error);

// Writes `image` to `output` as the request asks: the format by the output's
// extension (by --format for "-", standard output), its quality, and the
// origin's metadata unless stripped. Notes and failures are reported; Done
// or BadInput.
ExitStatus WriteImageAs(const RunRequest &request, HBITMAP image, const ImageOrigin &origin,
                        const std::string &output);

// Runs the request's filter, or each filter of its chain in turn, on its one
// input and writes `outputPath`, or nothing at all.
ExitStatus RunFilterOnFile(const RunRequest &request);

// The same on a plug-in already loaded, for a process that runs many files
// with one load.
ExitStatus RunFilterWith(const PluginLibrary &library, const RunRequest &request);
