// Many random contexts in one process, drawn from the seed: any depth and
// odd size, either guard, palettes or none, random selections in one or both
// forms, random parameter values or none, larger contexts, now and then a
// cancel.
// Besides each run's own verdict, what the plug-in holds after the first
// run is compared with what it holds after the last: growth is a leak that
// one run alone is too small to show.
#include "cases.h"

#include "resource_ledger.h"
#include "run_plans.h"
#include "selection_plans.h"

#include <random>

namespace {

const uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
// A static runtime may allocate a few blocks for itself when a code path is
// first taken; more than this is growth from run to run.
constexpr uint32_t kOneTimeAllowance = 4;

RunPlan RandomPlan(uint32_t seed, uint32_t run)
{
    std::seed_seq sequence{seed, run};
    std::mt19937 random(sequence);
    std::uniform_int_distribution<int> percent(0, 99);
    RunPlan plan;
    const uint16_t depth = kDepths[std::uniform_int_distribution<int>(0, 5)(random)];
    const SectionShape shape = {std::uniform_int_distribution<int32_t>(1, 70)(random),
                                std::uniform_int_distribution<int32_t>(1, 50)(random), depth};
    plan.image = shape;
    plan.guard = percent(random) < 50 ? GuardSide::After : GuardSide::Before;
    plan.palette = percent(random) < (depth <= 8 ? 90 : 30);
    plan.contextSize = percent(random) < 50 ? KEL_MIN_CONTEXT_SIZE
                                            : std::uniform_int_distribution<uint32_t>(125, 600)(random);
    plan.selection = RandomSelection(shape.width, shape.height, random);
    plan.params = percent(random) >= 20; // a host may pass no parameter block
    plan.paramSeed = static_cast<uint32_t>(random()) | 1;
    if (percent(random) < 20)
        plan.stopFromQuery = std::uniform_int_distribution<uint32_t>(1, uint32_t(shape.height))(random);
    return plan;
}

std::string DescribeRun(const RunPlan &plan, uint32_t run)
{
    return "random context " + std::to_string(run) + ": " + DescribePicture(plan) + ", " +
           std::to_string(plan.contextSize) + "-byte context, " + std::to_string(plan.selection.points.size()) +
           " selected points" +
           (plan.stopFromQuery != 0 ? ", stop at query " + std::to_string(plan.stopFromQuery) : std::string());
}

void CompareGrowth(CaseReporter &reporter, const std::map<ResourceKind, uint32_t> &first,
                   const std::map<ResourceKind, uint32_t> &last, uint32_t runs)
{
    for (const auto &entry : last) {
        const auto before = first.find(entry.first);
        const uint32_t start = before == first.end() ? 0 : before->second;
        if (entry.second > start + kOneTimeAllowance)
            reporter.ReportOnce(FindingCode::HandleLeak,
                                std::string("the plug-in held ") + std::to_string(start) + " " + KindName(entry.first) +
                                    "s after the first run and " + std::to_string(entry.second) + " after run " +
                                    std::to_string(runs) + "; expected no growth from run to run");
    }
}

} // namespace

void RunEnduranceCase(FilterCase &check)
{
    std::map<ResourceKind, uint32_t> afterFirst;
    for (uint32_t run = 1; run <= check.request.runs; ++run) {
        const RunPlan plan = RandomPlan(check.request.seed, run);
        check.reporter.BeginRun(DescribeRun(plan, run));
        check.probe.Run(plan, run);
        if (run == 1)
            afterFirst = ResourceLedger::Instance().LiveCounts();
    }
    if (check.request.runs > 1) {
        check.reporter.BeginRun("resources from the first run to the last");
        CompareGrowth(check.reporter, afterFirst, ResourceLedger::Instance().LiveCounts(), check.request.runs);
    }
}
