// Standard input and output carrying one file's bytes, through the system's
// handles: read whole and written whole, in binary, never through the C
// runtime's text streams, which would translate line ends.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// Everything on standard input, to its end. False, with a one-line reason in
// `error`, when there is none (no handle, or a console, where a picture
// cannot be typed) or a read fails. An empty input is not an error here.
bool ReadStandardInput(std::vector<BYTE> &bytes, std::string &error);

// Keeps standard output for one file's bytes: from here on whatever else
// the process prints there, through the C runtime or the system's handle,
// goes to standard error instead, and so does what a DLL loaded later
// prints. Call it before anything else is printed or loaded. False, with a
// one-line reason in `error`, when standard output is a terminal, which
// would show a picture's bytes as garbage.
bool ReserveStandardOutput(std::string &error);

// All of `bytes` to standard output, the reserved one once reserved. False,
// with a one-line reason in `error`, when a write fails: a reader that
// closed its end of the pipe, a full disk.
bool WriteStandardOutput(const BYTE *bytes, size_t size, std::string &error);
