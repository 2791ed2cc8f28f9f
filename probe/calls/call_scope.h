// Every call into the probe (entry points, filters, the About hook, the
// dialog hooks) is made inside one CallScope: it counts the call, finds
// calls from two threads at once, and rewrites the report as the call ends.
#pragma once

#include <string>

enum class CallKind {
    EntryPoint, // read-only: any thread at any time
    Filter,
    Hook,       // About and the dialog hooks
};

class CallScope {
public:
    // `filter`: the id the call's findings go under, or empty.
    CallScope(CallKind kind, const std::string &filter);
    ~CallScope();
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

private:
    CallKind kind_;
};
