/*
 * Writes the measured cases as an aligned table or as JSON, both to standard output. Either form
 * prints the cases in the order given and then a comparison of cost per pixel between image sizes,
 * which a shared helper derives from the same results. A case run at a single size has no such
 * comparison.
 */
#include "bench/bench_report.h"

#include <cstdio>
#include <map>

namespace {

// The cost per pixel may grow this much from the smallest size to the
// largest, once both are out of cache: the runs after the caches were
// emptied are compared.
constexpr double kScalingGoal = 1.3;

struct Scaling {
    std::string name;
    long from, to;
    double ratio;
    bool Met() const { return ratio <= kScalingGoal; }
};

// Per case, the cost per pixel at the largest size against the smallest.
std::vector<Scaling> ScalingOf(const std::vector<CaseResult> &results)
{
    // Smallest and largest result for each name, held as pointers into the caller's vector, which
    // stays unchanged while they are used. The map sorts by name, so a separate list keeps the
    // order in which names first appeared.
    std::map<std::string, std::pair<const CaseResult *, const CaseResult *>> extremes;
    std::vector<std::string> order;
    for (const CaseResult &result : results) {
        auto found = extremes.find(result.name);
        if (found == extremes.end()) {
            extremes[result.name] = {&result, &result};
            order.push_back(result.name);
            continue;
        }
        // Strict comparisons keep the earlier result when a size is listed twice.
        if (result.size < found->second.first->size)
            found->second.first = &result;
        if (result.size > found->second.second->size)
            found->second.second = &result;
    }
    std::vector<Scaling> scaling;
    for (const std::string &name : order) {
        const CaseResult &small = *extremes[name].first;
        const CaseResult &large = *extremes[name].second;
        if (small.size == large.size)
            continue;
        // Dividing by pixels first makes the sizes comparable: with 2 ms at 2048 and 40 ms at
        // 8192, a whole image has 16 times the pixels, so the ratio is 40 / 16 / 2 = 1.25, within
        // the goal.
        scaling.push_back({name, small.size, large.size,
                           (large.coldMs / large.pixels) / (small.coldMs / small.pixels)});
    }
    return scaling;
}

} // namespace

void PrintTable(const std::vector<CaseResult> &results)
{
    std::printf("%-34s %6s %11s  %-15s %11s %7s %6s  %s\n", "case", "size", "filter ms", "reference", "ref ms",
                "ratio", "goal", "");
    for (const CaseResult &r : results)
        std::printf("%-34s %6ld %11.2f  %-15s %11.2f %7.2f %6.2f  %s\n", r.name.c_str(), r.size, r.filterMs,
                    r.reference.c_str(), r.referenceMs, r.Ratio(), r.goal, r.Met() ? "met" : "MISSED");
    const std::vector<Scaling> scaling = ScalingOf(results);
    if (scaling.empty())
        return;
    std::printf("\ncost per pixel, largest size against smallest, each run after the caches were emptied (goal <= %.2f)\n",
                kScalingGoal);
    for (const Scaling &s : scaling)
        std::printf("%-34s %5ld -> %-5ld %7.2f  %s\n", s.name.c_str(), s.from, s.to, s.ratio,
                    s.Met() ? "met" : "MISSED");
}

void PrintJson(const std::string &pluginPath, int repeat, const std::vector<CaseResult> &results)
{
    std::string path;
    for (char c : pluginPath) {
        // Windows paths hold backslashes, which JSON reads as escapes, so C:\b is written as
        // C:\\b.
        if (c == '\\' || c == '"')
            path += '\\';
        path += c;
    }
    std::printf("{\"plugin\": \"%s\", \"repeat\": %d, \"cases\": [", path.c_str(), repeat);
    for (size_t i = 0; i < results.size(); ++i) {
        const CaseResult &r = results[i];
        // The comma goes before each entry but the first, so an empty list still gives a valid
        // array.
        std::printf("%s\n  {\"case\": \"%s\", \"size\": %ld, \"filterMs\": %.3f, \"coldMs\": %.3f, "
                    "\"reference\": \"%s\", \"referenceMs\": %.3f, \"ratio\": %.3f, \"goal\": %.2f, \"met\": %s}",
                    i ? "," : "", r.name.c_str(), r.size, r.filterMs, r.coldMs, r.reference.c_str(), r.referenceMs, r.Ratio(),
                    r.goal, r.Met() ? "true" : "false");
    }
    std::printf("],\n \"scaling\": [");
    const std::vector<Scaling> scaling = ScalingOf(results);
    for (size_t i = 0; i < scaling.size(); ++i) {
        const Scaling &s = scaling[i];
        std::printf("%s\n  {\"case\": \"%s\", \"from\": %ld, \"to\": %ld, \"ratio\": %.3f, \"goal\": %.2f, "
                    "\"met\": %s}",
                    i ? "," : "", s.name.c_str(), s.from, s.to, s.ratio, kScalingGoal, s.Met() ? "true" : "false");
    }
    std::printf("]}\n");
}
