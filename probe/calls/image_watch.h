// What one filter call leaves for the next to check: the images a filter
// handed over or left with the host must still be alive at the host's next
// call of any probe filter, and a replaced, deleted image must never come
// back.
#pragma once

#include "kelpo/kelpo_plugin.h"

#include <string>

// PROBE_REPLACE stored `handedOver` and deleted `deleted`.
void WatchReplacement(HBITMAP deleted, HBITMAP handedOver, const std::string &filter);
// A filter left `kept` with the host (refused, or stopped on a cancel).
void WatchKeptImage(HBITMAP kept, const std::string &filter);

// At the start of every probe filter: checks what the last call left and
// forgets it.
void CheckWatchedImages(const kelFilterContext &context, const std::string &filter);

// True for a handle of a live GDI bitmap.
bool IsLiveBitmap(HBITMAP image);
