// Where an address lies, as a reader can look it up: "kelexample.dll+0x14d0",
// or the bare address outside every module. Allocates nothing, so that an
// exception filter can use it on a damaged heap.
#pragma once

#include <cstddef>
#include <cstdint>

void DescribeCodeAddress(uintptr_t address, char *text, size_t room);
