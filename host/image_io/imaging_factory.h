// The platform's imaging factory, made once per thread that asks for it.
#pragma once

#include "com_ptr.h"

#include <wincodec.h>

#include <string>

// Null, with a reason in `error`, when the imaging component is missing.
IWICImagingFactory *ImagingFactory(std::string &error);

// "Windows error 0x88982f50" for a failed call.
std::string DescribeResult(HRESULT result);
