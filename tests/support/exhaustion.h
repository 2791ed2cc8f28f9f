// Real shortages of process resources, for the paths where the system
// refuses to create an image.
#pragma once

#include <cstddef>
#include <vector>

// While it lives, every free stretch of the process's address space, down to
// single pages, is reserved, so any new virtual allocation, such
// as the pixel memory of a new section, fails for real. Small heap blocks that
// fit into memory the heaps already hold still succeed. Keep its life short:
// nothing that may need fresh memory (a failing check's message) belongs in it.
class AddressSpaceHog {
public:
    AddressSpaceHog();
    ~AddressSpaceHog();
    AddressSpaceHog(const AddressSpaceHog &) = delete;
    AddressSpaceHog &operator=(const AddressSpaceHog &) = delete;

private:
    std::vector<void *> regions_;
};

// How many more GDI objects this process could create just now: it creates
// regions until the system refuses one, then deletes them all again.
size_t FreeGdiHandleCount();
