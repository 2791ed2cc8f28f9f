/*
 * Reads one line of script text into a ScriptStep, or says in words why it can't. ParseScriptLine
 * trims the line, cuts it at the first blank into a verb and the rest, and finds the verb in the
 * command table; ParseArgument then checks the rest by the rules of that verb and fills in the
 * fields it uses. The step is handed out only when the whole line has passed, so a half-filled one
 * is never seen by the caller. The error text must be empty when the caller passes it in, since
 * one check goes by whether it was written.
 */
#include "script/script_step.h"

#include "win32/nearest_word.h"
#include "win32/number_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

std::string Trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    // For "  a b " first is 2 and the last kept character is at 4, so 4 - 2 + 1 = 3 characters
    // remain and the inner blank stays.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool ParseSeconds(const std::string &text, unsigned &milliseconds)
{
    char *end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Written as !(seconds >= 0) because strtod also reads "nan", for which seconds < 0 would be
    // false. The upper limit keeps the result at 3,600,000 or less, well within an unsigned;
    // "0.25" gives 250.
    if (text.empty() || *end != '\0' || !(seconds >= 0) || seconds > 3600)
        return false;
    milliseconds = static_cast<unsigned>(std::lround(seconds * 1000));
    return true;
}

bool ParseRect(const std::string &text, PictureRect &rect)
{
    long values[4] = {};
    std::istringstream fields(text);
    std::string field;
    // Takes exactly four fields, blanks around them allowed: "10, 20, 300, 200" passes, while
    // "10,20,300" runs out in the loop and a fifth field is caught by the getline in the return.
    for (long &value : values)
        if (!std::getline(fields, field, ',') || !ParseLong(Trim(field), value))
            return false;
    rect = {values[0], values[1], values[2], values[3]};
    // Only the size must be positive; X and Y may be negative. The rectangle is filled in even
    // when the answer is false.
    return !std::getline(fields, field, ',') && rect.width > 0 && rect.height > 0;
}

bool ParseParam(const std::string &text, ParamValue &param)
{
    const size_t equals = text.find('=');
    long index = 0;
    long value = 0;
    // "2=15" sets parameter 2 to 15. The index's sign is tested before the cast, which would turn
    // -1 into a huge unsigned number.
    if (equals == std::string::npos || !ParseLong(text.substr(0, equals), index) ||
        !ParseLong(text.substr(equals + 1), value) || index < 0 || value < INT_MIN || value > INT_MAX)
        return false;
    param = {static_cast<unsigned>(index), static_cast<int>(value)};
    return true;
}

bool ParseFilter(const std::string &rest, ScriptStep &step, std::string &error)
{
    std::istringstream words(rest);
    std::string word;
    // Words are cut at blanks, so "blur 3 0=5 1=10" gives the plug-in "blur", the filter "3" and
    // two parameters, kept in the order written.
    if (!(words >> step.text >> step.filter)) {
        error = "filter needs a plug-in and a filter: filter PLUGIN FILTER [N=VALUE...]";
        return false;
    }
    while (words >> word) {
        ParamValue param{};
        if (!ParseParam(word, param)) {
            error = "'" + word + "' is no parameter: give N=VALUE, N from 0, VALUE a whole number";
            return false;
        }
        step.params.push_back(param);
    }
    return true;
}

// The match is exact, so upper case is refused: "Fit" is not "fit".
bool OneOf(const std::string &word, std::initializer_list<const char *> words)
{
    for (const char *allowed : words)
        if (word == allowed)
            return true;
    return false;
}

bool ParseArgument(ScriptStep &step, const std::string &verb, const std::string &rest, std::string &error)
{
    switch (step.verb) {
    case ScriptVerb::Open:
    case ScriptVerb::Save:
    case ScriptVerb::Choose:
    case ScriptVerb::About:
        step.text = rest;
        if (rest.empty())
            error = verb + " needs " +
                    (step.verb == ScriptVerb::Choose  ? "the entry's text"
                     : step.verb == ScriptVerb::About ? "a plug-in"
                                                      : "a path");
        return !rest.empty();
    case ScriptVerb::Select:
        if (rest == "all" || rest == "none") {
            // Both words have no row of their own in scripts, so the verb found in the table is
            // made more precise here.
            step.verb = rest == "all" ? ScriptVerb::SelectAll : ScriptVerb::SelectNone;
            return true;
        }
        if (!ParseRect(rest, step.rect))
            error = "select needs X,Y,W,H (whole numbers, the size from 1), all or none, not '" + rest + "'";
        // Relies on error being empty on entry: a text left from an earlier line would fail a good
        // rectangle.
        return error.empty();
    case ScriptVerb::Filter:
        return ParseFilter(rest, step, error);
    case ScriptVerb::Zoom:
    case ScriptVerb::View:
        step.text = rest;
        if (step.verb == ScriptVerb::Zoom ? OneOf(rest, {"fit", "100", "in", "out"}) : OneOf(rest, {"before", "after"}))
            return true;
        error = step.verb == ScriptVerb::Zoom ? "zoom takes fit, 100, in or out" : "view takes before or after";
        return false;
    case ScriptVerb::Linger:
    case ScriptVerb::Wait:
        // A bare "wait" is accepted and leaves milliseconds at 0; linger must be given its number.
        if ((rest.empty() && step.verb == ScriptVerb::Wait) || ParseSeconds(rest, step.milliseconds))
            return true;
        error = verb + " takes a number of seconds, from 0 to 3600";
        return false;
    case ScriptVerb::CancelAt:
        // For "cancel at 12" the verb is "cancel" and rest is "at 12". The comparison comes first,
        // so substr(3) is reached only when the three characters are there.
        if (rest.compare(0, 3, "at ") == 0 && ParseLong(Trim(rest.substr(3)), step.row) && step.row >= 0)
            return true;
        error = "cancel needs 'at ROW', ROW a row from 0";
        return false;
    // Repeat, undo, redo and quit end up here.
    default:
        if (!rest.empty())
            error = verb + " takes nothing after it";
        return rest.empty();
    }
}

// The verb that a row's script words start with: "cancel" of "cancel at".
std::string VerbOf(const CommandRow &row)
{
    const std::string words = row.scriptWords;
    // Without a space find gives npos, and substr then takes the whole word.
    return words.substr(0, words.find(' '));
}

const CommandRow *FindScriptRow(const std::string &verb)
{
    // Rows without script words must be passed over before VerbOf, which would build a string from
    // a null pointer.
    for (const CommandRow &row : CommandRows())
        if (row.scriptWords != nullptr && VerbOf(row) == verb)
            return &row;
    return nullptr;
}

std::string UnknownCommand(const std::string &verb)
{
    std::vector<std::string> names;
    std::string listed;
    for (const CommandRow &row : CommandRows()) {
        if (row.scriptWords == nullptr)
            continue;
        // The bare verb is what a typed word is compared with, while the list shows the fixed
        // words too: "cancel" here, "cancel at" there.
        names.push_back(VerbOf(row));
        listed += (listed.empty() ? "" : ", ") + std::string(row.scriptWords);
    }
    const std::string nearest = NearestWord(verb, names);
    return "unknown command '" + verb + "'" + (nearest.empty() ? "" : "; did you mean " + nearest + "?") +
           " (commands: " + listed + ")";
}

} // namespace

bool ParseScriptLine(const std::string &line, std::optional<ScriptStep> &step, std::string &error)
{
    // Cleared first, so that a blank line, a comment or an error leaves no step from the line
    // before.
    step.reset();
    const std::string text = Trim(line);
    if (text.empty() || text[0] == '#')
        return true;
    const size_t space = text.find_first_of(" \t");
    const std::string verb = text.substr(0, space);
    // Only the ends are trimmed, so a path may hold blanks: "open my picture.png" gives "my
    // picture.png".
    const std::string rest = space == std::string::npos ? "" : Trim(text.substr(space));
    const CommandRow *row = FindScriptRow(verb);
    if (row == nullptr) {
        error = UnknownCommand(verb);
        return false;
    }
    ScriptStep parsed;
    parsed.verb = row->verb;
    if (!ParseArgument(parsed, verb, rest, error))
        return false;
    step = parsed;
    return true;
}
