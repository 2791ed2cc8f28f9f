// Memory just allocated, such as a new section's pixels, is mapped page by
// page on its first touch, each touch a fault into the system. Taken one
// after another in memory order, the faults cost less than the same faults
// spread among a copy's own stores: a quarter turn visits each page of its
// new image many times, a stride apart, and a fault in the middle of that
// work pushes the copy's own lines out of the caches. Touched first, in
// order, the pages make the turn into a new section 5 to 10 % faster here.
#pragma once

#include <cstddef>

// Touches each page of `bytes` bytes from `memory` for writing, in memory
// order, without changing a byte of it.
void TouchPagesInOrder(void *memory, size_t bytes);
