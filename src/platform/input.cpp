#include "platform/input.h"

#include <iostream>

// Neutral until the front end lands: a plain blocking reader.
bool ReadLine(std::string& line) {
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}
bool TryReadLine(std::string&) { return false; }
unsigned InputAvailable() { return 0; }
void SetInputDescriptor(int) {}
