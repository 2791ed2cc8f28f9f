// A batch's notes, each told once: the same note from many files (a filter
// that leaves every picture unchanged, a format that keeps no profile) is
// one line with the count of its files and the first of them in the
// batch's order, not a copy per file. A note that names its file's output
// counts as the same note as another file's with its own output.
#pragma once

#include <map>
#include <string>
#include <vector>

struct BatchNote {
    std::string text;  // without "note: "; with several files, "its output" for the output's name
    size_t files = 0;
    std::string first; // the input of the first file, in the batch's order, that gave it
};

class BatchNotes {
public:
    // `note` as a file gave it ("note: ..."), `order` the file's place in the batch.
    void Add(size_t order, const std::string &input, const std::string &output, const std::string &note);
    // Every note, in the order of its first file.
    std::vector<BatchNote> Gathered() const;

private:
    struct Tally {
        size_t files = 0;
        size_t firstOrder = 0;
        size_t arrival = 0;    // when the first file's note came, among all notes
        std::string first;
        std::string firstText; // as the first file gave it, its output named
    };
    std::map<std::string, Tally> tallies_; // by the note with "its output" for the output
    size_t arrived_ = 0;
};
