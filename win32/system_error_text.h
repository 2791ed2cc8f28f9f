// A system error as the words a user reads: "the disk is full (Windows
// error 112)", never a bare number.
#pragma once

#include <windows.h>

#include <string>

std::string SystemErrorText(DWORD code);

// The same for a failed COM call; a result that carries a system error is
// told by that error's words.
std::string ResultText(HRESULT result);
