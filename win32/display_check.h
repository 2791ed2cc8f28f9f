// Whether the windows this process opens can be seen, and so answered, by
// someone at a display. On Windows they cannot when the process's window
// station is not the visible one (a service, a non-interactive session);
// under Wine they cannot when the prefix's graphics driver is the null one,
// which keeps windows working but draws them nowhere.
#pragma once

#include <string>

// Wine's own libraries, rather than Windows', stand behind this process.
bool RunsUnderWine();

// Empty when there is a display; otherwise what is missing, as a phrase
// that follows "because": "this Wine prefix uses the null graphics driver".
std::string MissingDisplay();
