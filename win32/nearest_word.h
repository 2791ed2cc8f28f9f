// The word a user most likely meant: for "did you mean …?" hints on a
// mistyped verb, option or filter id.
#pragma once

#include <string>
#include <vector>

// Edits (insertions, deletions, substitutions, and swaps of two neighbours,
// the commonest typo) from one text to the other.
size_t EditDistance(const std::string &a, const std::string &b);

// The candidate nearest to `typed` without regard to case, if it is a near
// miss (at most a third of it wrong); empty otherwise.
std::string NearestWord(const std::string &typed, const std::vector<std::string> &candidates);
