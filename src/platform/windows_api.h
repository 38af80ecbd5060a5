// <windows.h> as the Windows sources of this layer include it: without its
// rarely used parts and without its min and max macros.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
