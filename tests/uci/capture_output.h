// Runs a piece of engine code with standard output sent to a temporary
// file and returns what it printed.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

template <typename Action>
std::string CaptureOutput(Action action) {
  std::FILE* file = std::tmpfile();
  if (!file) return "<no temporary file>";
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(::fileno(file), STDOUT_FILENO);
  action();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(file);
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return text;
}
