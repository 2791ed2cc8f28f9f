/*
 * Builds one selection as a point array and as a list whose items point into that same array, so
 * both forms name the same records. The constructor fills and protects all three blocks whichever
 * forms the plan asks for. forms() merely chooses which pointers to give out, and they hold only
 * while this object lives.
 */
#include "check/harness/guarded_selection.h"

#include <cstring>

namespace {

// The list's class is not a real one; no plug-in may call through it, so it
// only has to be an address.
const int kListMethodTable = 0;

} // namespace

GuardedSelection::GuardedSelection(const SelectionPlan &plan)
    : plan_(plan),
      points_(plan.points.size() * sizeof(kelPoint), "the point array"),
      items_(plan.points.size() * sizeof(kelPoint *), "the list's item array"),
      list_(sizeof(TList), "the list object")
{
    auto *points = reinterpret_cast<kelPoint *>(points_.data());
    auto *items = reinterpret_cast<kelPoint **>(items_.data());
    for (size_t i = 0; i < plan.points.size(); ++i) {
        points[i] = plan.points[i];
        items[i] = &points[i];
    }
    // With 3 points and a spareCapacity of 5 the list states a capacity of 8, yet its item array
    // holds 3 pointers, so reading item 3 meets the guard.
    TList list = {&kListMethodTable, items, static_cast<int32_t>(plan.points.size()),
                  static_cast<int32_t>(plan.points.size()) + plan.spareCapacity};
    std::memcpy(list_.data(), &list, sizeof(list));
    points_.MakeReadOnly();
    items_.MakeReadOnly();
    list_.MakeReadOnly();
}

SelectionForms GuardedSelection::forms() const
{
    SelectionForms forms;
    if (plan_.arrayForm) {
        forms.pointCount = static_cast<uint32_t>(plan_.points.size());
        forms.points = reinterpret_cast<const kelPoint *>(points_.data());
    }
    if (plan_.listForm)
        forms.pointList = reinterpret_cast<const TList *>(list_.data());
    return forms;
}
