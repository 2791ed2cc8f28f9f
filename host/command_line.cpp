/*
 * Turns the argument list into a HostCommand, or into one line saying what is wrong with it.
 * ParseCommandLine settles the verb and the arguments that have fixed places, then ParseRunOptions
 * walks the rest of a `run` from left to right, handing values to the small parsers above it.
 * Checks that involve several options wait until the walk is over, so options may come in any
 * order. Nothing is printed or opened here: paths and filter names are stored as given, for the
 * caller to use.
 */
#include "command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// The header's extern declaration is what makes this constant visible to other sources; a const at
// this level is otherwise private to its own.
const char kUsage[] =
    "usage: kelhost list PLUGIN\n"
    "       kelhost about PLUGIN [--interactive]\n"
    "       kelhost run PLUGIN FILTER INPUT.bmp -o OUTPUT.bmp [options]\n"
    "       kelhost check PLUGIN [--json FILE|-] [--junit FILE] [--seed N] [--runs N] [--timeout SECONDS]\n"
    "                     [--filter ID] [--strict]   (see kelhost check --help)\n"
    "FILTER is a filter id or index. Options:\n"
    "  --param N=VALUE    integer value for parameter N of the filter\n"
    "  --select X,Y,W,H   select a rectangle, clipped to the image\n"
    "  --mask MASK.bmp    select each row from its first to its last non-black pixel\n"
    "  --points FILE      pass the 'x y' lines of FILE as the selection, as they stand\n"
    "  --cancel-after N   the cancel query answers 1 at its Nth call\n"
    "  --dialog           show the filter's parameter dialog first; the host presses OK\n"
    "  --choose WORD      in the dialog, first select WORD in the plug-in's drop-down list\n"
    "  --interactive      leave message boxes and the dialog to the user\n";

namespace {

// Accepts a whole decimal number that fits a long. Text left over, as in "12x", stops `end` before
// the terminator and fails, and a number out of range sets errno.
bool ParseLong(const std::string &text, long &value)
{
    // strtol reads nothing from an empty text and leaves `end` on the terminator, which would pass
    // as 0.
    if (text.empty())
        return false;
    char *end = nullptr;
    // strtol does not clear errno on success, so a value left by an earlier call would look like
    // an overflow.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool ParseParam(const std::string &text, ParamValue &param)
{
    // Splits at the first equals sign: "3=-20" sets parameter 3 to -20, while "1=2=3" fails
    // because "2=3" is not a number.
    const size_t equals = text.find('=');
    long index = 0;
    long value = 0;
    if (equals == std::string::npos || !ParseLong(text.substr(0, equals), index) ||
        !ParseLong(text.substr(equals + 1), value))
        return false;
    // The range check keeps the cast to int exact where long is wider than int. Whether the filter
    // has such a parameter is not checked here.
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
        // The fourth field takes all that is left, so in "1,2,3,4,5" it is "4,5" and fails as a
        // number. "10,20,300,200" gives X 10, Y 20, width 300 and height 200.
        const size_t comma = i < 3 ? text.find(',', begin) : text.size();
        if (comma == std::string::npos || !ParseLong(text.substr(begin, comma - begin), values[i]))
            return false;
        begin = comma + 1;
    }
    // X and Y may be negative; only the size is limited. The selection is filled in after every
    // check, so a bad rectangle leaves it as it was.
    if (values[2] < 1 || values[3] < 1)
        return false;
    selection.kind = SelectionKind::Rectangle;
    selection.x = values[0];
    selection.y = values[1];
    selection.width = values[2];
    selection.height = values[3];
    return true;
}

bool IsSelectionOption(const std::string &option)
{
    return option == "--select" || option == "--mask" || option == "--points";
}

bool ParseSelection(const std::string &option, const std::string &value, SelectionRequest &selection,
                    std::string &error)
{
    // Giving the same option twice is refused as well, since the first one has already set the
    // kind.
    if (selection.kind != SelectionKind::None) {
        error = "only one of --select, --mask and --points may be given";
        return false;
    }
    if (option == "--select") {
        if (!ParseRectangle(value, selection)) {
            error = "bad --select '" + value + "': expected X,Y,W,H with integers, W and H from 1";
            return false;
        }
        return true;
    }
    selection.kind = option == "--mask" ? SelectionKind::Mask : SelectionKind::Points;
    selection.path = value;
    return true;
}

// Must name each option that ParseRunOptions reads a value for. One left out would be reported as
// unknown, not as lacking its value, when it comes last.
bool IsValueOption(const std::string &option)
{
    return option == "-o" || option == "--param" || option == "--cancel-after" || option == "--choose" ||
           IsSelectionOption(option);
}

bool ParseRunOptions(const std::vector<std::string> &args, size_t first, HostCommand &command, std::string &error)
{
    for (size_t i = first; i < args.size(); ++i) {
        const std::string &option = args[i];
        // Any following argument counts as a value, even one with a leading dash, which lets
        // "--select -5,0,20,20" through. `option` is bound to its own argument, so it keeps its
        // name when `++i` moves on to the value.
        const bool hasValue = i + 1 < args.size();
        if (option == "--interactive") {
            command.interactive = true;
        } else if (option == "--dialog") {
            command.dialog = true;
        } else if (option == "--choose" && hasValue) {
            command.chooseWord = args[++i];
            // An empty word stands for no choice in the record, so accepting it would silently
            // drop the option.
            if (command.chooseWord.empty()) {
                error = "bad --choose '': expected a word";
                return false;
            }
        } else if (option == "-o" && hasValue) {
            command.outputPath = args[++i];
        } else if (option == "--param" && hasValue) {
            ParamValue param;
            // The index has moved to the value by the time the message is built, so `args[i]`
            // quotes the value and not the option.
            if (!ParseParam(args[++i], param)) {
                error = "bad --param '" + args[i] + "': expected N=VALUE with integers";
                return false;
            }
            // Repeated --param options add up in the order given, whereas a repeated -o replaces
            // the earlier path.
            command.params.push_back(param);
        } else if (option == "--cancel-after" && hasValue) {
            // Zero is refused because the record uses it for "no cancel asked for".
            if (!ParseLong(args[++i], command.cancelAfter) || command.cancelAfter < 1) {
                error = "bad --cancel-after '" + args[i] + "': expected a count from 1";
                return false;
            }
        } else if (IsSelectionOption(option) && hasValue) {
            if (!ParseSelection(option, args[++i], command.selection, error))
                return false;
        } else if (IsValueOption(option)) {
            error = "option '" + option + "' needs a value";
            return false;
        } else {
            error = "unknown option '" + option + "'";
            return false;
        }
    }
    if (command.outputPath.empty()) {
        error = "run needs an output file: -o OUTPUT.bmp";
        return false;
    }
    // Tested after the loop because --dialog may follow --choose.
    if (!command.chooseWord.empty() && !command.dialog) {
        error = "--choose needs --dialog";
        return false;
    }
    return true;
}

} // namespace

bool ParseCommandLine(int argc, char **argv, HostCommand &command, std::string &error)
{
    // Skips the program's name, so `argc` must be at least 1.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        error = "missing command or plug-in";
        return false;
    }
    // On failure the command may be partly filled, so the caller should use it only when the
    // result is true.
    command.pluginPath = args[1];
    if (args[0] == "list" || args[0] == "about") {
        command.action = args[0] == "list" ? HostAction::List : HostAction::About;
        for (size_t i = 2; i < args.size(); ++i) {
            if (args[i] != "--interactive") {
                error = "unexpected argument '" + args[i] + "'";
                return false;
            }
            command.interactive = true;
        }
        return true;
    }
    if (args[0] != "run") {
        error = "unknown command '" + args[0] + "'";
        return false;
    }
    command.action = HostAction::Run;
    // The verb, plug-in, filter and input fill places 0 to 3, which is why the options start at 4.
    if (args.size() < 4) {
        error = "run needs PLUGIN FILTER INPUT.bmp";
        return false;
    }
    command.filter = args[2];
    command.inputPath = args[3];
    return ParseRunOptions(args, 4, command, error);
}
