// `kelhost check` as plug-in authors meet it: each test plug-in with one
// deliberate fault is reported with that fault's code and nothing else at
// error or warning severity, sound ones with none, and our own plug-in
// passes without an error or a warning.
#include "check/finding_codes.h"
#include "tests/support/host_process.h"
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

namespace {

// Few random runs keep the suite quick; the default of 200 is what users
// get. The time limit is short for the plug-ins that hang, yet leaves a
// busy machine room for the calls that return.
const char kQuickRuns[] = "20";
const std::vector<std::string> kQuickCheck = {"--runs", kQuickRuns};
const std::vector<std::string> kQuickLimit = {"--timeout", "5"};
// Each check runs several children itself; a few checks at a time is enough.
constexpr size_t kChecksAtOnce = 4;

struct FaultCase {
    const char *name;
    const char *plugin;
    const char *code; // the one code at error or warning severity; empty: none
    const char *runs = kQuickRuns;
    const char *says = ""; // a part of that code's message, where the code alone does not show the fault
};

const FaultCase kFaults[] = {
    {"no fault", "fault_none.dll", ""},
    {"no fault, but prints half lines", "fault_chatty.dll", ""},
    {"C calling convention", "fault_cdecl.dll", "stack-imbalance"},
    {"the direction flag left set", "fault_direction_flag_set.dll", "register-clobbered"},
    {"the C runtime's locale changed", "fault_locale_changed.dll", "runtime-state-changed"},
    {"a thread left running", "fault_thread_left_running.dll", "thread-left-running"},
    {"progress after returning", "fault_callback_after_return.dll", "callback-after-return"},
    {"a thread from the library entry", "fault_thread_from_load.dll", "thread-left-running"},
    {"pixels written by its thread after returning", "fault_late_pixel_write.dll", "thread-left-running", kQuickRuns,
     "of the host's pixels changed after the filter procedure had returned"},
    {"reads the previous run's context", "fault_stale_context.dll", "stale-pointer"},
    {"one byte past the last row", "fault_write_past_end.dll", "out-of-bounds-write"},
    {"one byte before the first row", "fault_write_before_start.dll", "out-of-bounds-write"},
    {"the point past pointCount", "fault_read_past_points.dll", "out-of-bounds-read"},
    {"writes to the host's points", "fault_write_points.dll", "read-only-written"},
    {"walks the list up to its capacity", "fault_list_to_capacity.dll", "out-of-bounds-read", kQuickRuns,
     "past the end of the list's item array"},
    {"reads a parameter of a block whose array is null", "fault_params_unchecked.dll", "crash", kQuickRuns,
     "params (with the block's count above 0) null"},
    {"writes pointCount", "fault_write_context.dll", "context-written"},
    {"ignores the context size", "fault_ignore_size.dll", "short-context-accepted"},
    {"a palette leaked per run", "fault_leak_palette.dll", "handle-leak"},
    {"the library entry leaks at every load", "fault_entry_leaks.dll", "handle-leak", kQuickRuns,
     "the library entry made at every load what it did not delete at the unload"},
    {"runtime heap blocks leaked per run", "fault_runtime_heap_leak.dll", "handle-leak"},
    {"fills its own heap block 8 bytes too far", "fault_heap_overrun.dll", "out-of-bounds-write", kQuickRuns,
     "wrote byte 1 past the end of a 100-byte heap block it made with malloc"},
    {"frees its own heap block twice", "fault_double_free.dll", "crash", kQuickRuns, "that it had freed already"},
    {"sound: frees strdup's copies, grows and shrinks with realloc", "sound_runtime_blocks.dll", ""},
    {"host's image deleted, handle left", "fault_dead_handle.dll", "host-image-lost"},
    {"deletes the image it handed back the run before", "fault_deletes_last_result.dll", "host-image-lost",
     kQuickRuns, "that the run before handed back"},
    {"a bitmap that is not a section", "fault_no_dib.dll", "bad-image"},
    {"a top-down section as the image", "fault_top_down_image.dll", "bad-image"},
    {"rows into the padding", "fault_padding_written.dll", "padding-written"},
    {"calls a null progressProc", "fault_unchecked_progress.dll", "crash"},
    {"the selection upside down", "fault_selection_upside_down.dll", "selection-misread"},
    {"crashes", "fault_crash.dll", "crash"},
    {"overflows its stack", "fault_stack_overflow.dll", "crash"},
    {"copies the picture onto its stack", "fault_picture_on_stack.dll", "crash"},
    {"never returns", "fault_hang.dll", "timeout"},
    {"library entry never returns", "fault_hang_on_load.dll", "timeout"},
    {"throws", "fault_throw.dll", "uncaught-exception"},
    {"descriptor with a null id", "fault_null_id.dll", "bad-descriptor"},
    {"kelGetFilter gives null", "fault_null_filter.dll", "bad-descriptor"},
    {"kelGetFilter disagrees", "fault_other_filter.dll", "bad-descriptor"},
    {"an id in lower case", "fault_lower_case_id.dll", "bad-descriptor"},
    {"no About hook", "fault_null_about.dll", "bad-descriptor"},
    {"rewrites its descriptor", "fault_descriptor_changes.dll", "bad-descriptor"},
    {"a new name pointer at every kelGetFilterHeader", "fault_name_pointer_changes.dll", "bad-descriptor", kQuickRuns,
     "with other pointers in it"},
    {"returns an unset result but at 24 bits", "fault_unset_result.dll", "bad-result"},
    {"one record for two filters", "fault_shared_record.dll", "bad-descriptor"},
    {"a fourth export", "fault_fourth_export.dll", "bad-exports"},
    {"destroys the host's dialog", "fault_dialog_destroyed.dll", "dialog-damaged"},
    {"a subclass that passes nothing on", "fault_dialog_subclass_swallows.dll", "dialog-damaged"},
    {"a font per opening of the dialog", "fault_dialog_leaks_font.dll", "handle-leak"},
    {"a subclass that swallows the OK command", "fault_dialog_swallows_ok.dll", "dialog-damaged", kQuickRuns,
     "after a click on OK the host's dialog procedure was told of no button"},
    {"a close hook that drops the host's subclass", "fault_dialog_close_puts_back_class_proc.dll", "dialog-damaged",
     kQuickRuns, "no longer reached the host's own subclass"},
    {"sound: a subclass that passes everything on", "sound_dialog_subclass.dll", ""},
    {"missing ordinal", "fault_missing_ordinal.dll", "bad-exports"},
    {"goes on after a cancel", "fault_go_on_after_cancel.dll", "cancel-ignored"},
    {"progress up to the total", "fault_progress_rows_done.dll", "bad-progress", kQuickRuns,
     "expected a position from 0 to total - 1"},
    {"a second pass reported of another total", "fault_progress_total_changes.dll", "bad-progress", kQuickRuns,
     "expected one total for the whole call"},
    {"a second pass reported from 0 again", "fault_progress_restarts.dll", "bad-progress", kQuickRuns,
     "expected positions that never go back"},
    {"200 ms on every call", "fault_slow_per_call.dll", "slow"},
    {"5 s per megapixel", "fault_slow_per_pixel.dll", "slow"},
    {"asks every 64 rows and goes on", "fault_cancel_every_64_rows.dll", "cancel-ignored"},
    // Sound: what the interface allows, though our own plug-in does not do it.
    {"sound: a 300-character name", "sound_long_name.dll", "long-text"},
    {"sound: a modal About dialog of its own", "sound_modal_about.dll", ""},
    {"an About box left open, modeless", "fault_modeless_about.dll", "handle-leak", kQuickRuns,
     "a modeless window"},
    {"sound: a cache held from the first run", "sound_cache.dll", ""},
    {"sound: no label, minimum above maximum", "sound_open_params.dll", ""},
    {"sound: made at every load, deleted at the unload", "sound_entry_frees.dll", ""},
    {"sound: throws and catches inside the filter", "sound_throw_caught.dll", ""},
    {"the library entry opens a named mutex at every load", "fault_entry_named_mutex.dll", "handle-leak", kQuickRuns,
     "kernel objects from CreateMutexA with a name"},
    {"a registry key opened at every run", "fault_registry_key_left_open.dll", "handle-leak", kQuickRuns,
     "registry key"},
    {"a file opened by its wide name at every run", "fault_file_left_open.dll", "handle-leak", kQuickRuns,
     "kernel objects"},
    {"a timer left running after the unload", "fault_timer_after_unload.dll", "handle-leak", kQuickRuns, "1 timer"},
    {"a hook left installed after the unload", "fault_hook_after_unload.dll", "handle-leak", kQuickRuns,
     "1 window hook"},
    {"a window class left after the unload", "fault_class_after_unload.dll", "handle-leak", kQuickRuns,
     "window class from RegisterClassA"},
    {"sound: a registry key, a timer, a hook and a class, each removed", "sound_system_objects.dll", ""},
    // A leak is growth that goes on, however sparse: one event in 4 runs
    // grows from each quarter of the runs to the next, at 20 runs as at 19.
    {"an event kept every 4th run, 20 runs", "fault_leak_every_4th.dll", "handle-leak", "20"},
    {"an event kept every 4th run, 19 runs", "fault_leak_every_4th.dll", "handle-leak", "19"},
    // A small picture may take 100 ms a call; the margins leave a loaded
    // machine room on both sides.
    {"130 ms on every call", "fault_slow_just_over.dll", "slow"},
    {"60 ms on every call", "fault_slow_just_under.dll", ""},
};

ProcessResult RunCheck(const std::string &plugin, std::vector<std::string> options)
{
    std::vector<std::string> args = {"check", plugin};
    args.insert(args.end(), options.begin(), options.end());
    return RunHost(args, 300000);
}

// The codes that fail a check run with --strict.
std::set<std::string> FailingCodes(const nlohmann::json &report)
{
    std::set<std::string> codes;
    for (const nlohmann::json &finding : report["findings"]) {
        if (finding["severity"] != "info")
            codes.insert(finding["code"].get<std::string>());
    }
    return codes;
}

bool IsError(const std::string &code)
{
    for (size_t i = 0; i < kFindingCodeCount; ++i) {
        if (code == kFindingCodes[i].name)
            return kFindingCodes[i].severity == FindingSeverity::Error;
    }
    return false;
}

// Whether a finding of `code` says `part` in its message.
bool Says(const nlohmann::json &report, const std::string &code, const std::string &part)
{
    for (const nlohmann::json &finding : report["findings"]) {
        if (finding["code"] == code && finding["message"].get<std::string>().find(part) != std::string::npos)
            return true;
    }
    return false;
}

std::string Joined(const std::set<std::string> &codes)
{
    std::string text;
    for (const std::string &code : codes)
        text += (text.empty() ? "" : ", ") + code;
    return text;
}

// Checks each case side by side: each check is a process of its own.
std::vector<ProcessResult> RunChecks(const std::vector<const FaultCase *> &cases)
{
    std::vector<ProcessResult> results(cases.size());
    std::atomic<size_t> next{0};
    auto checkNext = [&cases, &results, &next] {
        for (size_t i = next++; i < cases.size(); i = next++) {
            std::vector<std::string> options = {"--runs", cases[i]->runs};
            options.insert(options.end(), kQuickLimit.begin(), kQuickLimit.end());
            options.insert(options.end(), {"--json", "-"});
            results[i] = RunCheck(BuildOutputDir() + cases[i]->plugin, options);
        }
    };
    std::vector<std::thread> checks;
    for (size_t t = 0; t < kChecksAtOnce; ++t)
        checks.emplace_back(checkNext);
    for (std::thread &check : checks)
        check.join();
    return results;
}

void ExpectReportedAsDescribed(const FaultCase &fault, const ProcessResult &result)
{
    SCOPED_TRACE(fault.name);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, IsError(fault.code) ? 1u : 0u) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << result.out;
    EXPECT_EQ(Joined(FailingCodes(report)), fault.code) << result.out;
    if (*fault.says != '\0') {
        EXPECT_TRUE(Says(report, fault.code, fault.says)) << result.out;
    }
}

TEST(CheckFaultyPlugins, EachIsReportedWithItsCodeAndNoOtherError)
{
    std::vector<const FaultCase *> cases;
    for (const FaultCase &fault : kFaults)
        cases.push_back(&fault);
    const std::vector<ProcessResult> results = RunChecks(cases);
    for (size_t i = 0; i < cases.size(); ++i)
        ExpectReportedAsDescribed(*cases[i], results[i]);
}

// A thread of the plug-in that frees and writes while the checker judges the
// run races the checker's own bookkeeping: a race that showed once in a dozen
// checks must not show in many.
TEST(CheckFaultyPlugins, AThreadWritingAfterTheReturnIsReportedAloneEveryTime)
{
    constexpr size_t kChecks = 50;
    const FaultCase *late = nullptr;
    for (const FaultCase &fault : kFaults) {
        if (std::string(fault.plugin) == "fault_late_pixel_write.dll")
            late = &fault;
    }
    ASSERT_NE(late, nullptr);
    const std::vector<const FaultCase *> cases(kChecks, late);
    const std::vector<ProcessResult> results = RunChecks(cases);
    for (size_t i = 0; i < kChecks; ++i) {
        SCOPED_TRACE("check " + std::to_string(i + 1));
        ExpectReportedAsDescribed(*late, results[i]);
    }
}

TEST(CheckOurPlugin, PassesStrictlyWithNoErrorAndNoWarning)
{
    ScratchDir scratch;
    std::vector<std::string> options = kQuickCheck;
    options.insert(options.end(), {"--strict", "--json", scratch.path("report.json")});
    const ProcessResult result = RunCheck(PluginPath(), options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    const size_t lastLine = result.out.rfind('\n', result.out.size() - 2) + 1;
    EXPECT_EQ(result.out.substr(lastLine, 22), "0 errors, 0 warnings, ") << result.out;
    std::ifstream file(scratch.path("report.json"));
    const nlohmann::json report = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["summary"]["errors"], 0) << report.dump(2);
    EXPECT_EQ(report["summary"]["warnings"], 0) << report.dump(2);
}

} // namespace
