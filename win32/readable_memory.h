// Reading what a plug-in points at without trusting it: a descriptor may
// hold any address, and a text may run on without its terminating zero.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// True when `bytes` bytes from `address` can all be read.
bool IsReadable(const void *address, size_t bytes);

// The text at `address` when it is readable and terminated within `maxLength` characters.
std::optional<std::string> ReadTerminatedText(const char *address, size_t maxLength);
