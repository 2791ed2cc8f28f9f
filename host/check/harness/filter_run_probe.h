// One run of one filter in a context of the checker's making, and the
// verdict on it: everything the plug-in is handed sits in guarded memory,
// its callbacks and message boxes are recorded, its resources counted, and
// afterwards the context must hold what the host can take back.
#pragma once

#include "check/harness/callback_log.h"
#include "check/harness/case_reporter.h"
#include "check/harness/checked_plugin.h"
#include "check/harness/resource_ledger.h"
#include "check/harness/run_setup.h"

#include <map>

#include <optional>
#include <string>

struct RunOutcome {
    bool ran = false;     // false: the run could not be set up (the checker's own trouble)
    uint32_t result = 0;
    CallbackLog callbacks;
    // The host's pixel memory after the run, padding included, when the
    // context still holds the host's image; empty otherwise.
    std::vector<BYTE> pixels;
    double seconds = 0; // the call alone
};

class FilterRunProbe {
public:
    FilterRunProbe(CheckedPlugin &plugin, const kelFilterHeader &filter, const void *procedure,
                   CaseReporter &reporter);

    // Runs once and reports what the contract forbids; `run` numbers the
    // run for the resource counts.
    RunOutcome Run(const RunPlan &plan, uint32_t run);
    // The 123-byte context: refused with 1, and nothing called, written or created.
    void RunShortContext(const RunPlan &plan, uint32_t run);
    // From now on the image and palette a run hands back are kept by the
    // host until the next run has returned, as an editor keeps a result on
    // its screen: the plug-in must not delete them.
    void KeepResults() { keepResults_ = true; }
    ~FilterRunProbe();

private:
  struct HeldCount {
      uint32_t most = 0; // the most of one kind held after any run so far
      bool roseLastRun = false;
  };
  void JudgeHeld(const kelFilterContext &returned);
  void JudgeSpeed(const RunPlan &plan, double seconds);
  void ReleaseKeptResults();

  static constexpr int32_t kSmallPicturePixels = 70 * 50;
  static constexpr double kSlowCallSeconds = 0.1;
  static constexpr uint32_t kSlowCallsToSkip = 5;

  CheckedPlugin &plugin_;
  const kelFilterHeader &filter_;
  const void *procedure_;
  CaseReporter &reporter_;
  std::map<ResourceKind, HeldCount> held_;
  uint32_t runsJudged_ = 0;
  uint32_t slowCallsInRow_ = 0;
  std::unique_ptr<GuardedBlock> previousContext_;
  bool keepResults_ = false;
  std::vector<HGDIOBJ> keptResults_;
};
