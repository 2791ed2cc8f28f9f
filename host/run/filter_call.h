// One call of a filter, as every host of ours makes it. The context is
// filled here and nowhere else, from the picture, the selection, the
// parameter values, the file name and the callbacks; the callbacks' state
// is kept here, one run at a time; and what comes back is the filter's
// result, the picture the context then holds and what the callbacks saw.
// Each host keeps its own guards around the call and its own policy after.
//
// A host that measures the call itself (the benchmark times it, the checker
// runs it through its own thunk on a context in guarded memory) takes only
// the filled context, with callbacks of its own, and makes the call there.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "win32/gdi_object.h"

#include <string>

// The selection in the interface's two forms, made from the same points;
// both null (and no points) for the whole picture.
struct SelectionForms {
    uint32_t pointCount = 0;
    const kelPoint *points = nullptr;
    const TList *pointList = nullptr;
};

// Everything a filter is handed. Null callbacks, file name or parameter
// block are what the interface lets a host leave out.
struct FilterInputs {
    uint32_t size = sizeof(kelFilterContext); // as the host says it built the context
    HBITMAP image = nullptr;
    HPALETTE palette = nullptr;
    const char *fileName = nullptr;
    kelProgressProc progress = nullptr;
    kelCancelProc cancel = nullptr;
    SelectionForms selection;
    const kelParamBlock *params = nullptr; // null: the filter's defaults
};

// The context that hands a filter `inputs`; the fields the interface
// reserves for the host are 0.
kelFilterContext FilterContextFor(const FilterInputs &inputs);

// The host's picture, as it is handed to a filter and taken back.
struct FilterPicture {
    BitmapObject image;
    PaletteObject palette;
};

// What the callbacks saw of one run.
struct CallbackRecord {
    bool cancelled = false; // a cancel query answered 1
    bool reported = false;  // at least one progress report came
    int32_t position = 0;   // the last report's row...
    int32_t total = 0;      // ...of this many
    long cancelQueries = 0;
};

// "at row 12 of 40", or "at cancel query 3" for a filter that never reported.
std::string WhereCancelled(const CallbackRecord &record);

// What a host does when its filter calls back, beyond what is recorded:
// shows the progress, and says whether to stop.
class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    virtual void Progress(int32_t position, int32_t total, const char *text) = 0;
    // Whether cancel query number `query` (from 1) answers 1. Once one has,
    // every later query answers 1 without asking again.
    virtual bool StopRequested(long query) = 0;
};

// One run of a filter, from the filled context to the handles taken back.
// While it exists, the recording callbacks it hands the filter pass each
// report and query on to `watcher`; one exists at a time. The host makes
// the call under its own guards, in whatever scope they need (a crash guard
// that returns here by longjmp finds no frame of ours in between), then
// takes the picture back, whether the filter returned or crashed.
class FilterCall {
public:
    FilterCall(FilterPicture picture, const SelectionForms &selection, const kelParamBlock *params,
               const char *fileName, RunWatcher &watcher);
    ~FilterCall();
    FilterCall(const FilterCall &) = delete;
    FilterCall &operator=(const FilterCall &) = delete;

    int32_t Run(kelFilterProc filter) { return filter(&context_); }

    // The handles the context holds now: the host's, whatever the filter
    // did with the ones it was given.
    FilterPicture TakePicture();
    CallbackRecord seen() const;

private:
    kelFilterContext context_;
};
