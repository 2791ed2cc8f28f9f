/*
 * Holds a constant table of text pairs: a piece of process or thread state, and when it is
 * compared. Nothing here takes a snapshot or compares anything, so an edit to a row changes what
 * is stated and not what is checked. Both members of a row point at string literals, which last as
 * long as the program, so the table owns no memory. Some rows lean on others by name ("as images",
 * "as heap blocks", "as timers"), so the row they refer to must keep its name. Rows for state that
 * is not compared start their second text with "not compared".
 */
#include "check/harness/watched_state.h"

#include <iterator>

// Each resource kind of the ledger is a row of its own (a test holds the
// kinds to these rows by their names).
const WatchedState kWatchedState[] = {
    {"images", "made and deleted through the imports, after every run and at the unload (`handle-leak`)"},
    {"palettes", "as images"},
    {"GDI objects", "brushes, pens, fonts and regions, as images"},
    {"device contexts", "as images"},
    {"memory blocks", "of LocalAlloc and GlobalAlloc, as images"},
    {"heap blocks", "of HeapAlloc and the C runtime, at each quarter of the random runs and over the 20 loads; the "
                    "runtime's blocks' guard bytes after every call (`out-of-bounds-write`), a second free at once "
                    "(`crash`)"},
    {"kernel objects", "events, mutexes, semaphores, waitable timers, files and mappings, made or opened, as heap "
                       "blocks; a named one apart from an unnamed one"},
    {"registry keys", "as images"},
    {"timers", "of the thread, as images; one left after the unload is removed"},
    {"window hooks", "as timers"},
    {"window classes", "as timers"},
    {"threads", "of the imports, after every call; of the library entry, by listing the process's threads around "
                "the load (`thread-left-running`)"},
    {"the stack pointer", "after every call (`stack-imbalance`)"},
    {"EBX, ESI, EDI and EBP", "after every call (`register-clobbered`)"},
    {"the direction flag", "after every call (`register-clobbered`)"},
    {"the x87 control word", "after every call (`register-clobbered`)"},
    {"MXCSR's control bits", "after every call (`register-clobbered`)"},
    {"the C runtime's locale", "after every call (`runtime-state-changed`)"},
    {"the context's bytes", "after every run (`context-written`); kept no-access until the next run returns "
                            "(`stale-pointer`)"},
    {"the host's pixels", "after the filter returns and once its threads end (`thread-left-running`); the rows' "
                          "padding after every run (`padding-written`)"},
    {"the descriptor", "its bytes, texts and parameter block after the filter's runs, and the record "
                       "`kelGetFilterHeader` gives again (`bad-descriptor`)"},
    {"windows of the calling thread", "opened during a call, closed during it (`window-closed`); one of the plug-in's "
                                     "still open after the call (`handle-leak`)"},
    {"message boxes", "shown during a call, answered with OK (`message-box`)"},
    {"the stack below the call", "not compared; filled with a changing pattern before every call, so that an unset "
                                 "result shows (`bad-result`)"},
    {"the x87 status and tag words and its registers", "not compared"},
    {"MXCSR's exception flags", "not compared: ordinary arithmetic sets them"},
    {"the C runtime's other state", "not compared: errno, the seed of rand, the floating-point mode it keeps, "
                                    "functions registered with atexit"},
    {"the thread's last error", "not compared: any system call changes it"},
    {"thread-local slots, the current folder, the environment, the error mode, the priority",
     "not compared"},
    {"what the plug-in makes through other libraries or addresses it looked up itself", "not compared"},
};

// The header declares the array without a bound, so code in other files cannot take its size and
// needs this count to end a loop over it. std::size reads the bound from the initializer above, so
// a row added or removed needs no second edit. The header's `extern` declarations must be seen
// before both definitions: a const at namespace scope is otherwise local to its file, and uses
// elsewhere would not link.
const size_t kWatchedStateCount = std::size(kWatchedState);
