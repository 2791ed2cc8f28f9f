// Creation failures, as a host low on memory meets them: each call of
// CreateDIBSection and of CreatePalette that a run makes is failed in turn
// (the first few of each). Afterwards the context must still hold live
// handles, the host's or new ones, and nothing may be left over.
#include "check/cases/cases.h"

#include "check/cases/run_plans.h"
#include "check/harness/resource_ledger.h"

namespace {

const char *const kFailingFunctions[] = {"CreateDIBSection", "CreatePalette"};
constexpr uint32_t kMaxFailedCalls = 3;

} // namespace

void RunFailuresCase(FilterCase &check)
{
    uint32_t run = 0;
    std::vector<RunPlan> pictures = WorkingPictures();
    pictures.push_back(PicturePlan({9, 7, 1}, true));
    for (RunPlan plan : pictures) {
        check.reporter.BeginRun(DescribePicture(plan) + ", counting the creations");
        check.probe.Run(plan, ++run);
        const ResourceLedger &ledger = ResourceLedger::Instance();
        const uint32_t calls[] = {ledger.Calls(kFailingFunctions[0]), ledger.Calls(kFailingFunctions[1])};
        for (int f = 0; f < 2; ++f) {
            for (uint32_t call = 1; call <= calls[f] && call <= kMaxFailedCalls; ++call) {
                plan.failFunction = kFailingFunctions[f];
                plan.failCall = call;
                check.reporter.BeginRun(DescribePicture(plan) + ", " + kFailingFunctions[f] + " call " +
                                        std::to_string(call) + " fails");
                check.probe.Run(plan, ++run);
            }
        }
    }
}
