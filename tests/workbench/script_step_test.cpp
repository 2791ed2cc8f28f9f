// The lines of a workbench script: every command, and the mistakes a
// script writer makes, each answered with the reason.
#include "script/script_step.h"

#include <gtest/gtest.h>

namespace {

// Runs ParseScriptLine over single script lines and checks either the step it fills in or the
// error text it gives. The first test walks the table for verbs, texts and messages, the second
// reads numbers, parameters and times out of the step, and the third covers lines that hold no
// command.
struct LineCase {
    const char *name;
    const char *line;
    bool parses;
    ScriptVerb verb;       // when it parses
    const char *detail;    // the step's text, or a piece of the error
};

const LineCase kLines[] = {
    {"open, a path with spaces", "open  my pictures/a b.png ", true, ScriptVerb::Open, "my pictures/a b.png"},
    {"select a rectangle", "select 1,2,3,4", true, ScriptVerb::Select, ""},
    {"select all", "select all", true, ScriptVerb::SelectAll, ""},
    {"select none", "select none", true, ScriptVerb::SelectNone, ""},
    {"filter with parameters", "filter kelexample EXMPL_RAINT_COLOR 0=60", true, ScriptVerb::Filter, "kelexample"},
    {"choose", "choose TWO", true, ScriptVerb::Choose, "TWO"},
    {"about", "about kelexample", true, ScriptVerb::About, "kelexample"},
    {"cancel at a row", "cancel at 20", true, ScriptVerb::CancelAt, ""},
    {"wait without seconds", "wait", true, ScriptVerb::Wait, ""},
    {"linger", "linger 0.5", true, ScriptVerb::Linger, ""},
    {"quit", "quit", true, ScriptVerb::Quit, ""},
    {"unknown command", "paint red", false, ScriptVerb::Quit, "unknown command 'paint' (commands: "},
    {"a command with two letters swapped", "opne a.png", false, ScriptVerb::Quit,
     "unknown command 'opne'; did you mean open? (commands: "},
    {"a command with a letter missing", "fiter kelexample 0", false, ScriptVerb::Quit,
     "unknown command 'fiter'; did you mean filter?"},
    {"a rectangle of no size", "select 1,2,0,4", false, ScriptVerb::Quit, "select needs X,Y,W,H"},
    {"a rectangle of three numbers", "select 1,2,3", false, ScriptVerb::Quit, "select needs X,Y,W,H"},
    {"a rectangle of five numbers", "select 1,2,3,4,5", false, ScriptVerb::Quit, "select needs X,Y,W,H"},
    {"filter without its filter", "filter kelexample", false, ScriptVerb::Quit, "filter needs a plug-in and a filter"},
    {"a parameter without a value", "filter kelexample EXMPL_RAINT_COLOR 0=", false, ScriptVerb::Quit, "'0=' is no parameter"},
    {"open without a path", "open", false, ScriptVerb::Quit, "open needs a path"},
    {"about without a plug-in", "about", false, ScriptVerb::Quit, "about needs a plug-in"},
    {"cancel without 'at'", "cancel 20", false, ScriptVerb::Quit, "cancel needs 'at ROW'"},
    {"negative seconds", "wait -1", false, ScriptVerb::Quit, "wait takes a number of seconds"},
    {"undo with something after it", "undo 2", false, ScriptVerb::Quit, "undo takes nothing after it"},
    {"an unknown zoom", "zoom 250", false, ScriptVerb::Quit, "zoom takes fit, 100, in or out"},
};

TEST(ScriptStep, EachLineIsItsCommandOrItsReason)
{
    for (const LineCase &test : kLines) {
        SCOPED_TRACE(test.name);
        std::optional<ScriptStep> step;
        std::string error;
        const bool parsed = ParseScriptLine(test.line, step, error);
        // A mismatch here ends the whole test, so the rows after it are not run; the trace names
        // the row that stopped it.
        ASSERT_EQ(parsed, test.parses) << error;
        if (!parsed) {
            // A piece of the message is enough here, whereas the text of a parsed row has to match
            // exactly.
            EXPECT_NE(error.find(test.detail), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(step->verb, test.verb);
        EXPECT_EQ(step->text, test.detail);
    }
}

TEST(ScriptStep, TheArgumentsAreRead)
{
    std::optional<ScriptStep> step;
    std::string error;
    ASSERT_TRUE(ParseScriptLine("select 10, 8,30,20", step, error)) << error;
    EXPECT_EQ(step->rect.x, 10);
    EXPECT_EQ(step->rect.y, 8);
    EXPECT_EQ(step->rect.width, 30);
    EXPECT_EQ(step->rect.height, 20);
    // The step still holds the select line's result, so this parse must replace it.
    ASSERT_TRUE(ParseScriptLine("filter kelexample 1 0=60 2=-3", step, error)) << error;
    EXPECT_EQ(step->filter, "1");
    ASSERT_EQ(step->params.size(), 2u);
    // The index is the number before the equals sign, not the place in the list: 2=-3 comes
    // second, at params[1], yet its index is 2.
    EXPECT_EQ(step->params[1].index, 2u);
    EXPECT_EQ(step->params[1].value, -3);
    ASSERT_TRUE(ParseScriptLine("linger 1.25", step, error)) << error;
    // Seconds become milliseconds: 1.25 * 1000 = 1250.
    EXPECT_EQ(step->milliseconds, 1250u);
    ASSERT_TRUE(ParseScriptLine("cancel at 7", step, error)) << error;
    EXPECT_EQ(step->row, 7);
}

TEST(ScriptStep, BlankLinesAndCommentsAreNoSteps)
{
    for (const char *line : {"", "   ", "# open this", "\r"}) {
        SCOPED_TRACE(line);
        std::optional<ScriptStep> step;
        std::string error;
        // Success without a step marks a line to skip, so a caller has to test the step before
        // using it.
        EXPECT_TRUE(ParseScriptLine(line, step, error));
        EXPECT_FALSE(step.has_value());
    }
}

} // namespace
