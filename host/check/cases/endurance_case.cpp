// Many random contexts in one process, drawn from the seed: any depth and
// odd size, either guard, palettes or none, random selections in one or both
// forms, random parameter values or none, larger contexts, now and then a
// cancel. A result handed back is kept, as an editor shows it, until the
// next run has returned.
// Besides each run's own verdict, what the plug-in holds is counted at the
// end of each quarter of the runs: growth that goes on is a leak that one run
// alone is too small to show.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"
#include "check/cases/selection_plans.h"
#include "check/harness/resource_ledger.h"

#include <random>

namespace {

const uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};
// A runtime makes some blocks once, when a path is first taken (the first
// exception thrown in the process, say): a step that happens once, in
// whichever run, and stays. A leak rises from every quarter of the runs to
// the next.
constexpr uint32_t kStages = 4;

using KindCounts = std::map<ResourceKind, uint32_t>;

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

// The run after which the count of stage `stage` (from 1) is taken.
uint32_t StageEnd(uint32_t stage, uint32_t runs)
{
    return (runs * stage + kStages - 1) / kStages;
}

uint32_t CountOf(const KindCounts &counts, ResourceKind kind)
{
    const auto found = counts.find(kind);
    return found == counts.end() ? 0 : found->second;
}

void JudgeGrowth(CaseReporter &reporter, const std::vector<KindCounts> &stages, uint32_t runs)
{
    for (const auto &kind : stages.back()) {
        bool rising = true;
        std::string counts;
        for (uint32_t stage = 0; stage < stages.size(); ++stage) {
            const uint32_t count = CountOf(stages[stage], kind.first);
            rising = rising && (stage == 0 || count > CountOf(stages[stage - 1], kind.first));
            counts += (stage == 0 ? "" : stage + 1 == stages.size() ? " and " : ", ") + std::to_string(count);
        }
        if (!rising)
            continue;
        std::string ends;
        for (uint32_t stage = 1; stage <= kStages; ++stage)
            ends += (stage == 1 ? "" : stage == kStages ? " and " : ", ") + std::to_string(StageEnd(stage, runs));
        reporter.ReportOnce(FindingCode::HandleLeak,
                            std::string("the plug-in held ") + counts + " " + KindNames(kind.first) +
                                " after runs " + ends +
                                ", growth that goes on; expected no growth from run to run (a count that steps "
                                "once and stays is no leak)");
    }
}

} // namespace

void RunEnduranceCase(FilterCase &check)
{
    const uint32_t runs = check.request.runs;
    std::vector<KindCounts> stages;
    check.probe.KeepResults();
    for (uint32_t run = 1; run <= runs; ++run) {
        const RunPlan plan = RandomPlan(check.request.seed, run);
        check.reporter.BeginRun(DescribeRun(plan, run));
        check.probe.Run(plan, run);
        if (runs >= kStages && run == StageEnd(uint32_t(stages.size()) + 1, runs))
            stages.push_back(ResourceLedger::Instance().LiveCounts());
    }
    if (stages.size() == kStages) {
        check.reporter.BeginRun("resources from the first quarter of the runs to the last");
        JudgeGrowth(check.reporter, stages, runs);
    }
}
