// A COM stream over an open file handle, so that the imaging codecs write
// through a handle we made (see temporary_file.h) instead of opening a file
// by name themselves. The stream does not own the handle.
#pragma once

#include "com_ptr.h"

#include <objidl.h>

ComPtr<IStream> StreamOnHandle(HANDLE file);
