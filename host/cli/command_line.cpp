/*
 * Turns the program's arguments into a filled HostRequest, or into a printed help text or a
 * one-line usage error with an exit code. ParseCommandLine builds a CLI11 tree of verbs whose
 * options write straight into the request, or into a RawOptions where the text needs parsing of
 * its own. Once CLI11 has parsed, the Complete functions check the rules that span several
 * options, convert the raw texts and choose the action. CLI11 holds references to both records, so
 * they must live until that work is done.
 */
#include "cli/command_line.h"

#include "run/exit_status.h"
#include "run/plugin_search.h"
#include "win32/display_check.h"
#include "win32/nearest_word.h"
#include "win32/number_text.h"
#include "win32/wide_text.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <iostream>

namespace {

// The option values as the user wrote them, checked once all are parsed.
struct RawOptions {
    // Each N=VALUE as written, in command-line order; CompleteRunRequest parses them one by one.
    std::vector<std::string> params;
    std::string select;
    // A path, like points; it is copied into the selection without being opened here.
    std::string mask;
    std::string points;
    // One of the written format words once parsing has succeeded, in whatever case the user typed
    // it.
    std::string format;
    // Empty means that no shard was asked for, which HasBatchOptions relies on.
    std::string shard;
    std::string helpVerb;
};

// Splits at the first '=': "2=-5" gives index 2 and value -5. On false, for a missing '=', a side
// that ParseLong refuses or a number out of range, param is left as it was.
bool ParseParam(const std::string &text, ParamValue &param)
{
    const size_t equals = text.find('=');
    long index = 0;
    long value = 0;
    if (equals == std::string::npos || !ParseLong(text.substr(0, equals), index) ||
        !ParseLong(text.substr(equals + 1), value))
        return false;
    // The index is cast to unsigned below, where a negative one would turn into a huge parameter
    // number, and the value has to fit the int it is cast to.
    if (index < 0 || value < INT_MIN || value > INT_MAX)
        return false;
    param = {static_cast<unsigned>(index), static_cast<int>(value)};
    return true;
}

// X,Y,W,H: four integers, the size from 1.
bool ParseRectangle(const std::string &text, SelectionRequest &selection)
{
    long values[4] = {};
    size_t begin = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a comma, the last at the end of the text. For
        // "10,20,300,200" the ends are 2, 5, 9 and 13, and begin moves through 0, 3, 6 and 10. A
        // missing comma gives npos and refuses the text.
        const size_t comma = i < 3 ? text.find(',', begin) : text.size();
        if (comma == std::string::npos || !ParseLong(text.substr(begin, comma - begin), values[i]))
            return false;
        begin = comma + 1;
    }
    // X and Y may be negative, since the selection is clipped to the image; only the size has a
    // lower bound.
    if (values[2] < 1 || values[3] < 1)
        return false;
    // Stored only once all four numbers have passed, so a refused text leaves the selection
    // untouched.
    selection.kind = SelectionKind::Rectangle;
    selection.x = values[0];
    selection.y = values[1];
    selection.width = values[2];
    selection.height = values[3];
    return true;
}

// K/N, the Kth of N shards, K from 1.
bool ParseShard(const std::string &text, unsigned &index, unsigned &count)
{
    const size_t slash = text.find('/');
    long k = 0;
    long n = 0;
    if (slash == std::string::npos || !ParseLong(text.substr(0, slash), k) || !ParseLong(text.substr(slash + 1), n))
        return false;
    // "2/4" passes as k 2 and n 4, while "0/4", "5/4" and "1/0" are refused. Since both are at
    // least 1 from here on, the casts to unsigned keep their values.
    if (n < 1 || k < 1 || k > n)
        return false;
    index = static_cast<unsigned>(k);
    count = static_cast<unsigned>(n);
    return true;
}

// A plug-in given by bare name becomes the file it stands for, before any
// check of it or use.
const CLI::Validator kPluginSearch(
    [](std::string &name) {
        // The name is rewritten in place, so this has to be attached with transform: a validator
        // given to check cannot change the value. The empty string returned is a pass to CLI11, so
        // this step itself refuses nothing.
        name = FindPlugin(name);
        return std::string();
    },
    std::string());

// CLI11's own check asks the system in the code page, which cannot name
// every file: this one asks in UTF-16.
const CLI::Validator kExistingFile(
    [](std::string &path) {
        // A folder exists too but cannot be loaded as a DLL, so it fails like a missing file. Any
        // text returned is the failure that CLI11 reports.
        const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
        const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        return isFile ? std::string() : "File does not exist: " + path;
    },
    "FILE");

// Serves list, about and run, which share these request fields. Unlike for check, the path is not
// tested with kExistingFile, which would refuse a folder, and ListFolder takes its folder from
// this same pluginPath.
void AddCommonOptions(CLI::App &verb, HostRequest &request)
{
    verb.add_option("PLUGIN", request.pluginPath, "the plug-in DLL: a path, or a bare name ('.dll' may be left off) looked for in " + DescribePluginSearch())
        ->required()
        ->transform(kPluginSearch);
    // The upper bound also keeps the limit within 32 bits when ListFolder turns it into
    // milliseconds: 1000000 s becomes 1000000000 ms.
    verb.add_option("--timeout", request.timeoutSeconds,
                    "give up after SECONDS loading the plug-in, and again running the filter (status 6); 0: no "
                    "limit, the default except in a batch, whose default is " +
                        std::to_string(kBatchTimeoutSeconds) + " s a file")
        ->check(CLI::Range(0u, 1000000u))
        ->option_text("SECONDS");
}

// --format, as run and convert take it.
void AddFormatOption(CLI::App &verb, std::string &format)
{
    // May be empty, and the help text then leaves out the clause with its semicolon.
    const std::string unwritten = UsualOutputForUnwritten();
    // The check tests the word in any case but leaves it as text; ParseCommandLine turns it into
    // request.outputFormat after the parse.
    verb.add_option("--format", format,
                    "with -O: the outputs' format (default: each input's own" +
                        (unwritten.empty() ? "" : "; " + unwritten) +
                        "); with -o -: standard output's, which has no default")
        ->check(CLI::IsMember(WrittenFormatWords(), CLI::ignore_case))
        ->option_text(WrittenFormatChoices("|"));
}

// The options of a batch (-O), as run and convert take them.
void AddBatchOptions(CLI::App &verb, HostRequest &request, RawOptions &raw)
{
    // The range starts at 1, which leaves 0 free to mean that -j was not given, as HasBatchOptions
    // reads it.
    verb.add_option("-j", request.jobs, "with -O: worker processes, files at a time (default: one per processor)")
        ->check(CLI::Range(1u, 256u))
        ->option_text("N");
    verb.add_flag("-r", request.recursive, "with -O: take the images in the folders named and below, keeping their "
                                           "layout under OUTDIR");
    verb.add_flag("--json", request.json, "with -O: one JSON object per file on a line, then a summary object");
    verb.add_flag("--quiet", request.quiet, "with -O: print only the files that failed or were refused, and the summary");
    verb.add_flag("--dry-run", request.dryRun, "with -O: print what would be written, and run nothing");
    // Kept as text because K and N have to be checked against each other, which
    // CompleteBatchRequest does through ParseShard.
    verb.add_option("--shard", raw.shard, "with -O: run only every Nth file from the Kth (K from 1 to N)")
        ->option_text("K/N");
}

// Whether any option of a batch but --format was given.
bool HasBatchOptions(const HostRequest &request, const RawOptions &raw)
{
    // --format is left to the callers, because -o - takes it as well. The json field also serves
    // the list verb, but only the checks of run and convert ask here.
    return request.jobs != 0 || request.recursive || request.json || request.quiet || request.dryRun ||
           !raw.shard.empty();
}

// The last step of both run and convert when -O is given. Without --shard the request's shard
// fields keep the values they came in with.
bool CompleteBatchRequest(HostRequest &request, const RawOptions &raw, std::string &error)
{
    if (!raw.shard.empty() && !ParseShard(raw.shard, request.shardIndex, request.shardCount)) {
        error = "--shard '" + raw.shard + "': expected K/N with 1 <= K <= N";
        return false;
    }
    request.action = HostAction::Batch;
    return true;
}

// Shared by run and convert, so that both refuse an output extension in the same words.
std::string UnknownOutputType(const std::string &output)
{
    return "-o '" + output + "': unknown image type; use " + WrittenExtensions();
}

// Has to be called after AddCommonOptions: CLI11 fills positionals in the order they were added,
// so PLUGIN comes first, then FILTER, and INPUT takes the rest.
void AddRunOptions(CLI::App &run, HostRequest &request, RawOptions &raw)
{
    run.add_option("FILTER", request.filter,
                   "a filter id (in any case) or index; FILTER+FILTER... runs each in turn on the picture")
        ->required();
    run.add_option("INPUT", request.inputs,
                   "image files: " + ReadFormatNames() +
                       ", known by their contents; '-': standard input; with -O also patterns ('*', '?', '**' for "
                       "any folders), which kelhost expands itself")
        ->required();
    run.add_option("-o", request.outputPath,
                   "the output file; its extension picks the format; '-': standard output, in the --format named")
        ->option_text("OUTPUT");
    run.add_option("-O", request.outputDir,
                   "a batch: write OUTDIR/NAME.EXT for each input, in worker processes that fail a crashing "
                   "file alone; missing folders are made")
        ->option_text("OUTDIR");
    AddFormatOption(run, raw.format);
    AddBatchOptions(run, request, raw);
    run.add_option("--quality", request.quality, "JPEG and WebP quality, 1 to 100 (default 90)")
        ->check(CLI::Range(1, 100));
    run.add_flag("--lossless", request.lossless, "WebP outputs lossless (--quality is then not used)");
    // A vector option would by default go on taking the words after it, positionals included. With
    // expected(1) each --param takes one value, and TakeAll keeps the values of all its repeats.
    run.add_option("--param", raw.params,
                   "integer value for parameter N of the filter, or of every filter of a chain that has one "
                   "(repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->option_text("N=VALUE");
    auto *select = run.add_option("--select", raw.select, "select a rectangle, clipped to the image")
                       ->option_text("X,Y,W,H");
    auto *mask = run.add_option("--mask", raw.mask, "select each row from its first to its last non-black pixel")
                     ->option_text("MASK");
    auto *points = run.add_option("--points", raw.points, "pass the 'x y' lines of FILE as the selection, as they stand")
                       ->option_text("FILE");
    // An exclusion works in both directions, so these three calls cover each pair of select, mask
    // and points. CompleteRunRequest relies on mask and points not being given together.
    select->excludes(mask)->excludes(points);
    mask->excludes(points);
    run.add_option("--cancel-after", request.cancelAfter, "the cancel query answers 1 at its Nth call")
        ->check(CLI::Range(1L, 1000000000L))
        ->option_text("N");
    run.add_flag("--keep-partial", request.keepPartial, "on a cancel, still write what the filter left");
    run.add_flag("--auto-orient", request.autoOrient,
                 "turn the picture upright by its EXIF orientation before the filter; the output says 1");
    run.add_flag("--strip", request.strip,
                 "write none of the input's metadata (resolution, colour profile, EXIF, XMP, IPTC); a palette's "
                 "transparency, part of the picture, is kept");
    run.add_flag("--dialog", request.dialog, "show the filter's parameter dialog first; the host presses OK");
    run.add_option("--choose", request.chooseWord, "in the dialog, first select WORD in the plug-in's drop-down list")
        ->option_text("WORD");
    run.add_flag("--interactive", request.interactive,
                 "leave message boxes and the dialog to the user; refused where no display shows them");
}


// The verb the command line named, once parsed; null before a verb.
const CLI::App *ParsedVerb(const CLI::App &app)
{
    // Given an empty filter, get_subcommands returns the verbs whether parsed or not, so the loop
    // has to ask each one. At most one can be parsed in a valid command line, as
    // require_subcommand(1, 1) demands.
    for (const CLI::App *verb : app.get_subcommands({}))
        if (verb->parsed())
            return verb;
    return nullptr;
}

// The option that an unknown one of the command line is a near miss of,
// with that unknown one in `typed`; empty when nothing is near.
std::string NearestOption(const CLI::App &app, std::string &typed)
{
    const CLI::App *verb = ParsedVerb(app);
    const CLI::App &where = verb != nullptr ? *verb : app;
    std::vector<std::string> names;
    // The verb's own options come first, then those of the program. Before a verb both are the
    // app, and its names are merely listed twice. CLI11 keeps long names without their dashes,
    // which are put back to match what the user typed.
    for (const CLI::App *owner : {&where, &app})
        for (const CLI::Option *option : owner->get_options())
            for (const std::string &name : option->get_lnames())
                names.push_back("--" + name);
    for (const std::string &extra : where.remaining()) {
        // Only long options are compared: short ones, stray words and a bare "--" are passed over.
        if (extra.size() < 3 || extra.compare(0, 2, "--") != 0)
            continue;
        // Without its value, "--qualty=80" is compared as "--qualty". Since typed is overwritten
        // for each candidate, it means something only together with a result that is not empty.
        typed = extra.substr(0, extra.find('='));
        const std::string nearest = NearestWord(typed, names);
        if (!nearest.empty())
            return nearest;
    }
    return std::string();
}

// Points to the help of the verb that was reached, as in "see 'kelhost run --help'", or to the
// program's own help when the parse stopped before one.
std::string Hint(const CLI::App &app)
{
    const CLI::App *verb = ParsedVerb(app);
    return verb != nullptr ? "see 'kelhost " + verb->get_name() + " --help'" : "see 'kelhost --help'";
}

// Returns the exit code instead of ending the program; the caller stores it in exitCode and
// returns false.
int UsageError(const std::string &message, const std::string &hint)
{
    std::cerr << "kelhost: " << message << "; " << hint << "\n";
    return ToExitCode(ExitStatus::BadInput);
}

// Built from kExitStatuses, so a status added there shows in the help without a change here.
std::string StatusTable()
{
    std::string table = "exit statuses:\n";
    for (const ExitStatusInfo &info : kExitStatuses)
        table += "  " + std::to_string(ToExitCode(info.status)) + "  " + info.meaning + "\n";
    return table;
}

// "-" stands for standard input, or with -o for standard output, where
// one picture goes through. False, with the reason in `error`, where it
// cannot stand.
bool CheckStandardStreams(HostRequest &request, const RawOptions &raw, std::string &error)
{
    // Counts the inputs that are exactly the stream's name; standard input is used up by one
    // reading, so a second mention would have nothing left to read.
    const auto reads = std::count(request.inputs.begin(), request.inputs.end(), kStandardStream);
    if (reads > 1) {
        error = "'-' (standard input) can be read only once";
        return false;
    }
    if (reads == 1 && !request.outputDir.empty()) {
        error = "'-' (standard input) is one picture: it goes with -o, not with -O";
        return false;
    }
    if (request.outputPath != kStandardStream)
        return true;
    // A file's extension picks its format, but a stream has none, so the format has to be given in
    // words.
    if (raw.format.empty()) {
        error = "-o - (standard output) needs its format named: --format " + WrittenFormatChoices();
        return false;
    }
    return true;
}

// Checks what CLI11 cannot see alone and fills the rest of the request.
bool CompleteRunRequest(HostRequest &request, const RawOptions &raw, std::string &error)
{
    // A refusal midway leaves the earlier parameters in the request, so the request must not be
    // used after false.
    for (const std::string &text : raw.params) {
        ParamValue param;
        if (!ParseParam(text, param)) {
            error = "--param '" + text + "': expected N=VALUE with integers";
            return false;
        }
        request.params.push_back(param);
    }
    if (!raw.select.empty() && !ParseRectangle(raw.select, request.selection)) {
        error = "--select '" + raw.select + "': expected X,Y,W,H with integers, W and H from 1";
        return false;
    }
    // The options exclude each other, so at most one of the two paths is set, and an empty mask
    // means that points was given. A rectangle cannot have been stored before this either.
    if (!raw.mask.empty() || !raw.points.empty()) {
        request.selection.kind = raw.mask.empty() ? SelectionKind::Points : SelectionKind::Mask;
        request.selection.path = raw.mask.empty() ? raw.points : raw.mask;
    }
    if (!request.chooseWord.empty() && !request.dialog) {
        error = "--choose needs --dialog";
        return false;
    }
    // A '+' in the filter text joins the filters of a chain, so finding one is enough to tell a
    // chain from a single filter.
    if (request.dialog && request.filter.find('+') != std::string::npos) {
        error = "--dialog shows one filter's dialog; it cannot go with a chain of filters";
        return false;
    }
    const bool batch = !request.outputDir.empty();
    // True when both outputs or neither are given. With both, batch is true and so is the right
    // side; with neither, both sides are false. From here on exactly one output is set, and batch
    // says which.
    if (batch == !request.outputPath.empty()) {
        error = batch ? "-o and -O cannot be used together" : "run needs an output: -o OUTPUT or -O OUTDIR";
        return false;
    }
    if (!CheckStandardStreams(request, raw, error))
        return false;
    if (!batch) {
        const bool toStream = request.outputPath == kStandardStream;
        // With -o FILE the extension decides, so --format counts as a batch option there; with -o
        // - it names the stream's format and is allowed.
        const bool batchOptions = (!raw.format.empty() && !toStream) || HasBatchOptions(request, raw);
        if (request.inputs.size() != 1 || batchOptions) {
            error = request.inputs.size() != 1
                        ? "-o takes one input; use -O OUTDIR for several"
                        : "--format (but with -o -), -j, -r, --json, --quiet, --dry-run and --shard go with -O OUTDIR";
            return false;
        }
        // Refused while still parsing, so a wrong extension is reported before the filter has done
        // its work. A stream has no extension and is passed over.
        if (!toStream && !FormatOfPath(request.outputPath)) {
            error = UnknownOutputType(request.outputPath);
            return false;
        }
        request.action = HostAction::Run;
        return true;
    }
    // Only a batch gets this far, since a single run has returned above.
    if (request.dialog || request.interactive) {
        error = "--dialog and --interactive need a single run (-o), not -O";
        return false;
    }
    return CompleteBatchRequest(request, raw, error);
}

// Declares no PLUGIN, FILTER or --timeout, which is why ParseCommandLine sets the time limit of a
// convert batch without looking for that option.
void AddConvertOptions(CLI::App &convert, HostRequest &request, RawOptions &raw)
{
    convert.add_option("INPUT", request.inputs,
                       "image files: " + ReadFormatNames() +
                           ", known by their contents; '-': standard input; with -O also patterns ('*', '?', '**' "
                           "for any folders), which kelhost expands itself")
        ->required();
    auto *output = convert.add_option("-o", request.outputPath,
                                      "the output file; its extension picks the format; '-': standard output, in "
                                      "the --format named")
                       ->option_text("OUTPUT");
    auto *folder = convert.add_option("-O", request.outputDir,
                                      "a batch: write OUTDIR/NAME.EXT for each input, in worker processes; missing "
                                      "folders are made")
                       ->option_text("OUTDIR");
    // CLI11 itself refuses -o together with -O here, so CompleteConvertRequest tests only for
    // neither. For run, CompleteRunRequest tests both cases.
    output->excludes(folder);
    AddFormatOption(convert, raw.format);
    AddBatchOptions(convert, request, raw);
    convert.add_option("--quality", request.quality, "JPEG and WebP quality, 1 to 100 (default 90)")
        ->check(CLI::Range(1, 100));
    convert.add_flag("--lossless", request.lossless, "WebP outputs lossless (--quality is then not used)");
    convert.add_flag("--auto-orient", request.autoOrient,
                     "turn the picture upright by its EXIF orientation; the output says 1");
    convert.add_flag("--strip", request.strip,
                     "write none of the input's metadata; a palette's transparency, part of the picture, is kept");
}

// What a convert command line lacks that the options alone cannot say.
bool CompleteConvertRequest(HostRequest &request, const RawOptions &raw, std::string &error)
{
    // Holds for a single conversion; CompleteBatchRequest replaces it with Batch when -O is given.
    request.action = HostAction::Convert;
    if (request.outputPath.empty() && request.outputDir.empty()) {
        error = "convert needs -o OUTPUT or -O OUTDIR";
        return false;
    }
    if (!CheckStandardStreams(request, raw, error))
        return false;
    if (!request.outputPath.empty() && request.inputs.size() > 1) {
        error = "-o takes one input; use -O OUTDIR for " + std::to_string(request.inputs.size());
        return false;
    }
    // With -O the output path is empty, so toStream is false and the extension test below does not
    // apply.
    const bool toStream = request.outputPath == kStandardStream;
    if (!request.outputPath.empty() && !toStream && !FormatOfPath(request.outputPath)) {
        error = UnknownOutputType(request.outputPath);
        return false;
    }
    if (!raw.format.empty() && request.outputDir.empty() && !toStream) {
        error = "--format goes with -O or -o -; with -o FILE the file's extension picks the format";
        return false;
    }
    if (request.outputDir.empty() && HasBatchOptions(request, raw)) {
        error = "-j, -r, --json, --quiet, --dry-run and --shard go with -O OUTDIR";
        return false;
    }
    // A conversion of many files is a batch with no filter.
    return request.outputDir.empty() || CompleteBatchRequest(request, raw, error);
}

// PLUGIN is resolved first and tested for existence after, so a bare name is judged by the file it
// became. The defaults shown in the help are the values the request holds when capture_default_str
// is called, so they have to be set before this.
void AddCheckOptions(CLI::App &check, CheckRequest &request)
{
    // Required unless --codes asks only for the table of findings.
    check.add_option("PLUGIN", request.plugin, "the plug-in DLL to check")
        ->transform(kPluginSearch)
        ->check(kExistingFile);
    check.add_flag("--codes", request.listCodes, "print every finding code with its severity and meaning, and stop");
    check.add_option("--json", request.jsonPath, "write the findings as JSON to FILE ('-': standard output)")
        ->option_text("FILE|-");
    check.add_option("--junit", request.junitPath, "write one JUnit test case per case run to FILE")
        ->option_text("FILE");
    check.add_option("--seed", request.seed, "seed of the random contexts; a finding replays with the same seed")
        ->capture_default_str()
        ->option_text("N");
    check.add_option("--runs", request.runs, "random contexts per filter")
        ->capture_default_str()
        ->check(CLI::Range(1u, 100000u))
        ->option_text("N");
    check.add_option("--timeout", request.timeoutSeconds, "time limit of each call into the plug-in")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0))
        ->option_text("SECONDS");
    check.add_option("--filter", request.filter, "check only this filter: its id (in any case) or index")
        ->option_text("ID");
    check.add_flag("--strict", request.strict, "fail on warnings too");
    // Replaces the general status table, which the verb took over from the app, because check
    // gives its statuses meanings of their own.
    check.footer("exit statuses of check: 0 no error (with --strict no warning either), 1 findings that fail, "
                 "2 a usage error");
}

// Why the windows that --interactive leaves to the user would wait for ever,
// or empty. A program that works those windows itself, as the tests' user
// does, says so with KELHOST_DISPLAY=present.
std::string MissingUser()
{
    wchar_t value[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"KELHOST_DISPLAY", value, 16);
    // A length below 16 means that the value fitted the buffer; a longer one makes the call return
    // the size it needs instead. An unset variable gives 0 and leaves the buffer empty, so it does
    // not match.
    if (length < 16 && std::wcscmp(value, L"present") == 0)
        return std::string();
    return MissingDisplay();
}

// Searches the declared verbs whether parsed or not, so it works before the parse as well as for
// "help VERB". The name has to match exactly; otherwise the result is null.
const CLI::App *FindVerb(const CLI::App &app, const std::string &name)
{
    for (const CLI::App *verb : app.get_subcommands({}))
        if (verb->get_name() == name)
            return verb;
    return nullptr;
}

} // namespace

// The stages depend on their order: declare the verbs, catch an unknown one, parse, answer help,
// choose the action with its checks, and last set the time limit of a batch, which needs the
// action. After false the request may be partly filled.
bool ParseCommandLine(int argc, char **argv, HostRequest &request, int &exitCode)
{
    CLI::App app("kelhost: a reference host for KELPO filter plug-ins. Lists a plug-in's filters, shows its "
                 "About box, and runs a filter on image files.",
                 "kelhost");
    // "/path/in.png" is a file, not an option written the old Windows way.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "kelhost " KELHOST_VERSION);
    // Exactly one verb is demanded; the last else of the action chain below rests on this when it
    // takes what remains to be run.
    app.require_subcommand(1, 1);
    // A verb copies the footer and the option style from the app when it is added, so these
    // settings have to stand before the first add_subcommand.
    app.footer(StatusTable());
    RawOptions raw;

    CLI::App *list = app.add_subcommand("list", "list the plug-in's filters with their parameters");
    AddCommonOptions(*list, request);
    list->add_flag("--json", request.json, "print the listing as JSON");
    CLI::App *about = app.add_subcommand("about", "show the plug-in's About box");
    AddCommonOptions(*about, request);
    about->add_flag("--interactive", request.interactive, "leave the box to the user; refused where no display shows it");
    CLI::App *run = app.add_subcommand("run", "run a filter on one image (-o) or on several (-O)");
    AddCommonOptions(*run, request);
    AddRunOptions(*run, request, raw);
    run->footer("Kept from input to output, wherever the output's format has a place for them: the resolution, "
                "orientation, colour profile, EXIF, XMP and IPTC, and a palette's transparency (docs/host.md "
                "has the table). A note on stderr names each piece not kept.");
    CLI::App *convert = app.add_subcommand("convert", "convert image files to another format, with no plug-in");
    AddConvertOptions(*convert, request, raw);
    CLI::App *check = app.add_subcommand("check", "check a plug-in against the filter interface's contract");
    AddCheckOptions(*check, request.check);
    CLI::App *help = app.add_subcommand("help", "usage of kelhost or of one VERB");
    help->add_option("VERB", raw.helpVerb, "list, about, run, convert or check");

    // CLI11 would call an unknown verb a missing one.
    if (argc > 1 && argv[1][0] != '-' && FindVerb(app, argv[1]) == nullptr) {
        // When no verb is near, the hint lists them all. This list and the ones in the hints are
        // written by hand, so a new verb has to be added to them too.
        const std::string nearest = NearestWord(argv[1], {"list", "about", "run", "convert", "check", "help"});
        exitCode = UsageError(std::string("unknown verb '") + argv[1] + "'",
                              nearest.empty() ? "the verbs are list, about, run, convert, check and help"
                                              : "did you mean " + nearest + "?");
        return false;
    }
    try {
        // Success and ExtrasError derive from ParseError, so their handlers have to come before
        // the general one; otherwise a request for help would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::Success &success) {
        exitCode = app.exit(success, std::cout, std::cout); // --help, -h, --version
        return false;
    } catch (const CLI::ExtrasError &failure) {
        std::string typed;
        // Extras may also be stray words or options unlike any known one; those get CLI11's own
        // message with the plain hint.
        const std::string nearest = NearestOption(app, typed);
        exitCode = nearest.empty() ? UsageError(failure.what(), Hint(app))
                                   : UsageError("unknown option '" + typed + "'",
                                                "did you mean " + nearest + "? (" + Hint(app) + ")");
        return false;
    } catch (const CLI::ParseError &failure) {
        exitCode = UsageError(failure.what(), Hint(app));
        return false;
    }
    std::string error;
    if (help->parsed()) {
        // A bare "help" describes the whole program. "help help" is refused like an unknown verb,
        // in line with the list in the message.
        const CLI::App *verb = raw.helpVerb.empty() ? &app : FindVerb(app, raw.helpVerb);
        if (verb == nullptr || verb == help) {
            exitCode = UsageError("help: no verb '" + raw.helpVerb + "'", "the verbs are list, about, run, convert and check");
            return false;
        }
        // The formatter, not App::help, which would describe the help verb itself.
        std::cout << app.get_formatter()->make_help(verb, verb == &app ? "kelhost" : "kelhost " + verb->get_name(), CLI::AppFormatMode::Normal);
        exitCode = 0;
        return false;
    }
    // Done once for run and convert alike; without --format the request's outputFormat stays as it
    // came in.
    if (!raw.format.empty())
        request.outputFormat = FormatOfName(raw.format);
    // For list and about, CLI11 has already checked what they need. PLUGIN of check is optional to
    // CLI11 because of --codes, so its absence is caught here, ahead of the branch that accepts
    // check.
    if (list->parsed())
        request.action = HostAction::List;
    else if (check->parsed() && request.check.plugin.empty() && !request.check.listCodes) {
        exitCode = UsageError("PLUGIN is required", "see 'kelhost check --help'");
        return false;
    } else if (check->parsed())
        request.action = HostAction::Check;
    else if (about->parsed())
        request.action = HostAction::About;
    else if (convert->parsed()) {
        if (!CompleteConvertRequest(request, raw, error)) {
            exitCode = UsageError(error, "see 'kelhost convert --help'");
            return false;
        }
    }
    else if (!CompleteRunRequest(request, raw, error)) {
        exitCode = UsageError(error, "see 'kelhost run --help'");
        return false;
    }
    // Comes after the checks of run, so a batch with --interactive has already been refused for
    // being a batch.
    if (request.interactive) {
        const std::string missing = MissingUser();
        if (!missing.empty()) {
            exitCode = UsageError("--interactive needs someone to see its windows, but " + missing,
                                  "run where there is a display, or without --interactive");
            return false;
        }
    }
    // A batch always ends: a file whose filter never returns fails alone.
    if (request.action == HostAction::Batch && (convert->parsed() || run->get_option("--timeout")->count() == 0))
        request.timeoutSeconds = kBatchTimeoutSeconds;
    return true;
}
