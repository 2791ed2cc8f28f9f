#include "win32/nearest_word.h"

#include "win32/lower_case.h"

#include <algorithm>

size_t EditDistance(const std::string &a, const std::string &b)
{
    // Three rows of the table: the one before the previous is what a swap
    // of two neighbours goes back to.
    std::vector<size_t> beforePrevious(b.size() + 1);
    std::vector<size_t> previous(b.size() + 1);
    std::vector<size_t> current(b.size() + 1);
    // Row 0: the first j characters of b are j insertions away from empty text.
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
            // For "ab" and "ba" this gives beforePrevious[0] + 1 = 1, where two substitutions
            // would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], beforePrevious[j - 2] + 1);
        }
        // After both swaps, previous is the row just filled and current is an old one to
        // overwrite.
        std::swap(beforePrevious, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::string NearestWord(const std::string &typed, const std::vector<std::string> &candidates)
{
    const std::string wanted = Lower(typed);
    std::string nearest;
    size_t nearestDistance = SIZE_MAX;
    for (const std::string &candidate : candidates) {
        const size_t distance = EditDistance(wanted, Lower(candidate));
        if (distance < nearestDistance)
            nearest = candidate, nearestDistance = distance;
    }
    // A 7-letter candidate may be 2 edits away (6 <= 7) but not 3 (9 > 7). Ties keep the earlier
    // candidate.
    return !nearest.empty() && nearestDistance * 3 <= nearest.size() ? nearest : std::string();
}
