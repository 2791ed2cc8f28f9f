/*
 * Merges equal notes under one key, the text with its output's name replaced, and keeps for each
 * key a count and the wording of its earliest file. Add takes files in whatever order they end;
 * Gathered sorts a copy and leaves the tallies unchanged.
 */
#include "cli/batch_notes.h"

#include <algorithm>

namespace {

const std::string kNoteStart = "note: ";

std::string WithoutStart(const std::string &note)
{
    return note.compare(0, kNoteStart.size(), kNoteStart) == 0 ? note.substr(kNoteStart.size()) : note;
}

// The note as any file of the batch would give it: its output's quoted name
// made "its output".
std::string Common(const std::string &text, const std::string &output)
{
    const std::string quoted = "'" + output + "'";
    const size_t at = text.find(quoted);
    return at == std::string::npos ? text : text.substr(0, at) + "its output" + text.substr(at + quoted.size());
}

} // namespace

void BatchNotes::Add(size_t order, const std::string &input, const std::string &output, const std::string &note)
{
    const std::string text = WithoutStart(note);
    Tally &tally = tallies_[Common(text, output)];
    ++arrived_;
    // Files can end out of order: when order 7 gives a note first and order 2 gives it later, 2
    // takes over the name and the text.
    if (tally.files++ == 0 || order < tally.firstOrder) {
        tally.firstOrder = order;
        tally.arrival = arrived_;
        tally.first = input;
        tally.firstText = text;
    }
}

std::vector<BatchNote> BatchNotes::Gathered() const
{
    // A file's notes arrive together, in the order it gave them.
    std::vector<std::pair<std::pair<size_t, size_t>, BatchNote>> ordered;
    for (const auto &[common, tally] : tallies_)
        ordered.push_back({{tally.firstOrder, tally.arrival},
                           {tally.files == 1 ? tally.firstText : common, tally.files, tally.first}});
    // Compares only place and arrival, since BatchNote has no operator<; arrivals are unique, so
    // no two entries tie.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<BatchNote> notes;
    for (auto &entry : ordered)
        notes.push_back(std::move(entry.second));
    return notes;
}
