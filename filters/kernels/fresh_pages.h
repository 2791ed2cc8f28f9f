// Memory just allocated, such as a new section's pixels, is mapped page by
// page on its first touch, each touch a fault into the system. Mapped first,
// in memory order, the pages cost less than the same faults spread among a
// copy's own stores: a quarter turn visits each page of its new image many
// times, a stride apart, and a fault in the middle of that work pushes the
// copy's own lines out of the caches.
#pragma once

#include <cstddef>

// Maps each page of `bytes` bytes from `memory` for writing, in memory
// order, without changing a byte of it: runs of pages at a time where the
// system allows, page by page where it does not.
void MapPagesInOrder(void *memory, size_t bytes);

// Touches each page of `bytes` bytes from `memory` for writing, in memory
// order, without changing a byte of it: one fault per page.
void TouchPagesInOrder(void *memory, size_t bytes);
