// Our own host under the probe: kelhost runs every probe filter (as its
// listing gives them) at every depth, with no selection and with each way
// of giving one, and the filter with dialog hooks also through its dialog;
// the probe reports nothing wrong.
#include "tests/probe/probe_report_reader.h"
#include "tests/support/host_process.h"
#include "tests/support/image_file.h"
#include "tests/support/test_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ProbeFilter {
    std::string id;
    bool dialogHooks;
};

std::vector<ProbeFilter> ProbeFilters()
{
    const ProcessResult listing = RunHost({"list", ProbePath(), "--json"});
    EXPECT_EQ(listing.exitCode, 0u) << listing.err;
    std::vector<ProbeFilter> filters;
    const nlohmann::json parsed = nlohmann::json::parse(listing.out, nullptr, false);
    if (parsed.is_discarded())
        return filters;
    for (const nlohmann::json &filter : parsed["filters"])
        filters.push_back({filter["id"].get<std::string>(), filter["dialogHooks"].get<bool>()});
    return filters;
}

// An odd size, so that every depth has row padding.
constexpr int kWidth = 9;
constexpr int kHeight = 7;

std::string WriteInput(const ScratchDir &scratch, int bits)
{
    const std::string path = scratch.path("in" + std::to_string(bits) + ".bmp");
    const TestSection section(kWidth, kHeight, bits, bits <= 8 ? GreyRamp(1 << bits) : std::vector<RGBQUAD>());
    WriteImageFile(path, section);
    return path;
}

// The options of each way of giving a selection: none, a rectangle, a mask
// (a diagonal band) and a points file (two rows, rising).
std::vector<std::vector<std::string>> SelectionForms(const ScratchDir &scratch)
{
    const std::string mask = scratch.path("mask.bmp");
    WriteGreyImageFile(mask, kWidth, kHeight, [](int x, int y) { return BYTE(x >= y && x <= y + 3 ? 255 : 0); });
    const std::string points = scratch.path("points.txt");
    WriteTextFile(points, "1 1\n4 1\n2 3\n7 3\n");
    return {{}, {"--select", "2,1,5,4"}, {"--mask", mask}, {"--points", points}};
}

std::string Joined(const std::vector<std::string> &options)
{
    std::string text;
    for (const std::string &option : options)
        text += " " + option;
    return text;
}

TEST(ProbeInKelhost, EveryFilterAtEveryDepthWithEverySelectionFindsNothing)
{
    const std::vector<ProbeFilter> filters = ProbeFilters();
    ASSERT_FALSE(filters.empty());
    ScratchDir scratch;
    const std::string reportPath = scratch.path("report.json");
    const std::vector<std::vector<std::string>> forms = SelectionForms(scratch);
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const std::string input = WriteInput(scratch, bits);
        for (const ProbeFilter &filter : filters)
            for (const std::vector<std::string> &form : forms)
                for (bool dialog : {false, true}) {
                    if (dialog && !filter.dialogHooks)
                        continue;
                    std::vector<std::string> options = form;
                    if (dialog)
                        options.push_back("--dialog");
                    SCOPED_TRACE(filter.id + " at " + std::to_string(bits) + " bits, options:" + Joined(options));
                    DirectProbeReportTo(reportPath);
                    std::vector<std::string> args = {"run", ProbePath(), filter.id, input, "-o", scratch.path("out.bmp")};
                    args.insert(args.end(), options.begin(), options.end());
                    const ProcessResult run = RunHost(args);
                    ASSERT_FALSE(run.timedOut);
                    // The refusal is the probe's own doing; every other filter is done.
                    EXPECT_EQ(run.exitCode, filter.id == "PROBE_REFUSE" ? 1u : 0u) << run.err;
                    const nlohmann::json report = ReadProbeReport(reportPath);
                    EXPECT_EQ(FindingsOf(report, {"error", "warning"}), "");
                }
    }
}

} // namespace
