// A selection in both of the interface's forms, each in guarded memory: the
// point array ends at a no-access page, and so do the list object and its
// item array. Reading the record after `pointCount`, or the item after the
// list's count, faults at once; so does writing to any of them, since the
// host hands them over only to be read.
#pragma once

#include "check/harness/guarded_block.h"
#include "kelpo/kelpo_plugin.h"
#include "run/filter_call.h"

#include <memory>
#include <vector>

struct SelectionPlan {
    std::vector<kelPoint> points;
    bool arrayForm = false; // points and pointCount
    bool listForm = false;  // pointList
    // Room in the list's item array beyond its count, as a host's list has
    // once it has grown; the items past the count are not the plug-in's.
    int32_t spareCapacity = 0;
};

class GuardedSelection {
public:
    explicit GuardedSelection(const SelectionPlan &plan);
    GuardedSelection(const GuardedSelection &) = delete;
    GuardedSelection &operator=(const GuardedSelection &) = delete;

    // The forms the plan asks for; the others stay 0 and null.
    SelectionForms forms() const;

private:
    SelectionPlan plan_;
    GuardedBlock points_;
    GuardedBlock items_;
    GuardedBlock list_;
};
