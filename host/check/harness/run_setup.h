// One run's plan, and everything the run is handed, made before the call and
// kept until the verdict: the guarded section, the host's palette, the
// selection, the parameter block, the file name and the context itself.
#pragma once

#include "check/harness/guarded_block.h"
#include "check/harness/guarded_inputs.h"
#include "check/harness/guarded_section.h"
#include "check/harness/guarded_selection.h"
#include "kelpo/kelpo_plugin.h"
#include "win32/gdi_object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What every byte of the host's pixel memory holds before a run.
constexpr BYTE kPictureFill = 0x5A;

struct RunPlan {
    std::optional<SectionShape> image; // none: a null image
    GuardSide guard = GuardSide::After;
    bool palette = false;
    uint32_t contextSize = KEL_MIN_CONTEXT_SIZE;
    SelectionPlan selection;
    bool params = true;         // pass a copy of the filter's parameter block; false: null
    bool nullParams = false;    // that copy with its count but a null `params`
    uint32_t paramSeed = 0;     // 0: the defaults; otherwise values drawn from their ranges
    uint32_t stopFromQuery = 0; // cancel answered 1 from this query on; 0: never
    std::string failFunction;   // the creating function whose call number `failCall` fails
    uint32_t failCall = 0;
    // What the interface lets a host leave null.
    bool noProgress = false; // progressProc
    bool noCancel = false;   // cancelProc
    bool noFileName = false; // fileName
    bool nullPoints = false; // points null while pointCount counts the selection's points
};

struct RunSetup {
    std::unique_ptr<GuardedSection> section;
    PaletteObject palette;
    GuardedSelection selection;
    GuardedParams params;
    GuardedText fileName;
    std::unique_ptr<GuardedBlock> context;

    RunSetup(const RunPlan &plan, const kelFilterHeader &filter);

    // False, with the reason in `error`, when the run cannot be set up.
    bool Prepare(const RunPlan &plan, std::string &error);
    kelFilterContext Returned() const;
    HBITMAP hostImage() const { return section ? section->handle() : nullptr; }
};

// All the bytes of a section's pixel memory, padding included; empty for no section.
std::vector<BYTE> PixelsOf(HBITMAP image);
