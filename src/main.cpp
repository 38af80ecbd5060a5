// The program a GUI runs: start-up, the command loop until "quit", shutdown.
#include <cstdio>

#include "engine.h"
#include "platform/process.h"
#include "uci/uci.h"

int main() {
  PrepareProcess();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  InitEngine();
  UciLoop();
  QuitEngine();
}
