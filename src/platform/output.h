// Whole-line output: each call formats into a buffer and writes it with one
// system write, so lines of different threads never interleave.
#pragma once
#include <cstdarg>

// printf-style; the text is written as given (add the newline yourself).
void Print(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void PrintV(const char* format, va_list args);
// Raw bytes in one write.
void PrintRaw(const char* text, unsigned long length);
