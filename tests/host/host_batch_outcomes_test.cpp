// Batches of two files that end differently, for every pair of outcomes in
// both orders: the batch's status is the worse file's by the order of docs/host.md
// (crashed or ended the process, then timed out, error, dialog cancelled,
// cancelled, refused, done; a decoder's crash on an input is an error), each
// file has its line saying how it ended and the summary counts each file
// once.
// A batch refuses --dialog, so none of its files can end with the dialog
// cancelled: that outcome has no place here.
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct Outcome {
    const char *name;
    const char *file; // the name outcome_plugin.dll reads the outcome from
    unsigned long status;
    const char *reason; // in the file's line: a batch's worker ends on some outcomes, and must say why
    std::string (*contents)() = nullptr; // the input's bytes; none: a small grey picture
};

std::string NotAnImage()
{
    return "not an image";
}

// Worst first.
const Outcome kOutcomes[] = {
    {"crashed", "crash.bmp", 3, "the plug-in crashed: access violation"},
    // Caught by the host through the plug-in's imports: a crash's status.
    {"ended the process", "exit.bmp", 3, "the plug-in tried to end the process (ExitProcess)"},
    {"timed out", "hang.bmp", 6, "timed out after 2 s"},
    {"error", "error.bmp", 2, "is not an image kelhost can read", NotAnImage}, // the host cannot read it
    {"cancelled", "cancel.bmp", 5, "cancelled at cancel query 1"},
    {"refused", "refuse.bmp", 1, "refused the image"},
    {"done", "done.bmp", 0, ": done"},
};
constexpr size_t kOutcomeCount = std::size(kOutcomes);
// Each batch starts three processes, and a hung file waits out its time
// limit: a few batches at a time keep the test short.
constexpr size_t kBatchesAtOnce = 5;

struct Batch {
    Batch(const Outcome &first, const Outcome &second) : first(&first), second(&second) {}
    const Outcome *first;
    const Outcome *second;
    ScratchDir scratch;
    ProcessResult result;
};

void MakeInput(const ScratchDir &scratch, const Outcome &outcome)
{
    if (outcome.contents != nullptr)
        WriteTextFile(scratch.path(outcome.file), outcome.contents());
    else
        WriteGreyImageFile(scratch.path(outcome.file), 3, 2, [](int x, int y) { return BYTE(x + 4 * y); });
}

// One file at a time, so that the lines come in the order of the inputs;
// outputs beside the inputs, as PNG.
void RunBatch(Batch &batch)
{
    MakeInput(batch.scratch, *batch.first);
    MakeInput(batch.scratch, *batch.second);
    batch.result = RunHost({"run", TestPluginPath("outcome_plugin"), "TEST_FILTER", batch.scratch.path(batch.first->file),
                            batch.scratch.path(batch.second->file), "-O", batch.scratch.path(""), "--format", "png",
                            "-j", "1", "--cancel-after", "1", "--timeout", "2"});
}

std::string OutputOf(const ScratchDir &scratch, const Outcome &outcome)
{
    const std::string input = outcome.file;
    return scratch.path(input.substr(0, input.rfind('.')) + ".png");
}

// The start of the file's line: a reason follows a failure or a refusal.
std::string LineStart(const ScratchDir &scratch, const Outcome &outcome)
{
    const std::string input = scratch.path(outcome.file);
    if (outcome.status == 0)
        return input + " -> " + OutputOf(scratch, outcome) + ": done";
    return input + ": " + (outcome.status == 1 ? "refused" : "failed") + " (status " +
           std::to_string(outcome.status) + "): ";
}

std::string Summary(const Outcome &first, const Outcome &second)
{
    unsigned counts[3] = {}; // done, refused, failed
    for (const Outcome *outcome : {&first, &second})
        ++counts[outcome->status <= 1 ? outcome->status : 2];
    return std::to_string(counts[0]) + " done, " + std::to_string(counts[1]) + " refused, " +
           std::to_string(counts[2]) + " failed";
}

TEST(HostBatch, TwoFilesThatEndDifferentlyGiveTheWorseStatusAndCountsForEveryPair)
{
    std::vector<std::unique_ptr<Batch>> batches;
    for (size_t i = 0; i < kOutcomeCount; ++i)
        for (size_t j = 0; j < kOutcomeCount; ++j)
            if (i != j)
                batches.push_back(std::make_unique<Batch>(kOutcomes[i], kOutcomes[j]));
    std::atomic<size_t> next{0};
    const auto runNext = [&] {
        for (size_t k = next++; k < batches.size(); k = next++)
            RunBatch(*batches[k]);
    };
    std::vector<std::thread> runs;
    for (size_t t = 0; t < kBatchesAtOnce; ++t)
        runs.emplace_back(runNext);
    for (std::thread &run : runs)
        run.join();

    for (const auto &batch : batches) {
        const Outcome &first = *batch->first;
        const Outcome &second = *batch->second;
        SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
        const ProcessResult &result = batch->result;
        ASSERT_FALSE(result.timedOut);
        // The one that comes first in the worst-first table.
        const Outcome &worse = batch->first < batch->second ? first : second;
        EXPECT_EQ(result.exitCode, worse.status) << "the worse is " << worse.name << "\n" << result.out << result.err;
        const std::vector<std::string> lines = OutputLines(result.out);
        ASSERT_EQ(lines.size(), 3u) << result.out;
        int k = 0;
        for (const Outcome *outcome : {&first, &second}) {
            const std::string start = LineStart(batch->scratch, *outcome);
            const std::string &line = lines[k++];
            EXPECT_EQ(line.substr(0, start.size()), start) << result.out;
            EXPECT_NE(line.find(outcome->reason), std::string::npos) << result.out;
            EXPECT_EQ(FileExists(OutputOf(batch->scratch, *outcome)), outcome->status == 0) << outcome->name;
        }
        EXPECT_EQ(lines[2], Summary(first, second));
    }
}

} // namespace
