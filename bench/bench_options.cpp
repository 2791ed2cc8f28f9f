/*
 * Turns the command line into settings, changing only the fields an argument names so that the
 * defaults of the rest stand. One pass goes left to right, stops at the first bad argument with a
 * reason in the error text, and sends numbers through one strict parser before checking their
 * upper limits. When an option is repeated, the last one wins.
 */
#include "bench/bench_options.h"

#include <cstdlib>
#include <cstring>

const char kBenchUsage[] =
    "usage: kelbench [--plugin DLL] [--sizes N,N,...] [--repeat N] [--only TEXT] [--json]\n"
    "\n"
    "Runs each filter of the plug-in on large square images, loaded as a host\n"
    "loads it, and prints per case the median time, the reference measured in\n"
    "the same process (memcpy, memset, or the floor of a rotation) and the ratio.\n"
    "Pin it to one processor for figures that mean something (scripts/bench.sh).\n"
    "\n"
    "  --plugin DLL   the plug-in (default: kelexample.dll beside kelbench)\n"
    "  --sizes LIST   image sides in pixels (default: 2048,8192,8100)\n"
    "  --repeat N     runs per case, the median is reported (default: 7)\n"
    "  --only TEXT    only the cases whose names contain TEXT, such as ROT or 16-bit\n"
    "  --json         one JSON document on standard output instead of a table\n";

namespace {

// Accepts a number only when the whole text is used: an empty text leaves end at the start, and
// "12x" leaves it on the x. An overflowing number comes back as the largest long, so the callers'
// own upper bounds turn it down. The value is written even on failure.
bool ParseCount(const char *text, long lowest, long &value)
{
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= lowest;
}

bool ParseSizes(const std::string &text, std::vector<long> &sizes)
{
    sizes.clear();
    size_t from = 0;
    // The bound includes the end of the text so that a trailing comma counts as an empty last
    // item: in "2048," from becomes 5, the text's length, and the empty item is refused.
    while (from <= text.size()) {
        const size_t comma = text.find(',', from);
        const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        long size = 0;
        // Above 16384 a 32-bit image and its rotation no longer fit a 32-bit process.
        if (!ParseCount(item.c_str(), 1, size) || size > 16384)
            return false;
        sizes.push_back(size);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return !sizes.empty();
}

} // namespace

bool ParseBenchOptions(int argc, char **argv, BenchOptions &options, std::string &error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Value options are matched only when something follows them, so one left at the end of
        // the line falls to the last branch and is reported as wanting a value.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--plugin" && hasValue) {
            options.pluginPath = argv[++i];
        } else if (arg == "--sizes" && hasValue) {
            if (!ParseSizes(argv[++i], options.sizes)) {
                error = "--sizes wants sides from 1 to 16384 joined by commas, such as 2048,8192";
                return false;
            }
        } else if (arg == "--only" && hasValue) {
            options.only = argv[++i];
        } else if (arg == "--repeat" && hasValue) {
            long repeat = 0;
            if (!ParseCount(argv[++i], 1, repeat) || repeat > 1000) {
                error = "--repeat wants a number of runs from 1 to 1000";
                return false;
            }
            options.repeat = static_cast<int>(repeat);
        } else {
            const bool wantsValue = arg == "--plugin" || arg == "--sizes" || arg == "--repeat" || arg == "--only";
            error = (wantsValue ? arg + " wants a value" : "unknown argument " + arg) + " (try kelbench --help)";
            return false;
        }
    }
    return true;
}
