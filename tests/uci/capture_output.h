// Runs a piece of engine code with standard output sent to a temporary
// file and returns what it printed (through stdio or straight to the
// system's standard output).
#pragma once
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
// windows.h defines these as empty macros; engine headers use them as names.
#undef near
#undef far
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "../support/temp_directory.h"

namespace capture_detail {

// Points descriptor 1, and on Windows the process's standard output handle
// that the engine writes to, at fd; returns a duplicate of the old one.
inline int RedirectStdout(int fd) {
  std::fflush(stdout);
#ifdef _WIN32
  int saved = _dup(1);
  _dup2(fd, 1);
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
#else
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(fd, STDOUT_FILENO);
#endif
  return saved;
}

inline void RestoreStdout(int saved) {
  std::fflush(stdout);
#ifdef _WIN32
  _dup2(saved, 1);
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
  _close(saved);
#else
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
#endif
}

}  // namespace capture_detail

template <typename Action>
std::string CaptureOutput(Action action) {
  // A file of our own: tmpfile() on Windows writes to the drive's root.
  static const testsupport::TempDirectory captures("vorna_capture_");
  static int serial = 0;
  const std::string path = captures.File("out" + std::to_string(serial++));
  std::FILE* file = std::fopen(path.c_str(), "w+b");
  if (!file) return "<no temporary file>";
  #ifdef _WIN32
  const int saved = capture_detail::RedirectStdout(_fileno(file));
#else
  const int saved = capture_detail::RedirectStdout(fileno(file));
#endif
  action();
  capture_detail::RestoreStdout(saved);
  std::string text;
  std::rewind(file);
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return text;
}
