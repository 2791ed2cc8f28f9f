// Empties the processor's caches of whatever a run left in them, so that
// the next run starts from memory: how a filter's cost per pixel is compared
// between a picture that fits the last-level cache and one that does not.
#pragma once

// Writes a buffer twice as large as the largest cache the system reports
// (at least 64 MB), made and touched on the first call. Throws
// std::bad_alloc when the buffer cannot be had.
void EmptyCaches();
