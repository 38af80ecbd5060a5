// The program a GUI runs: start-up, the command loop until "quit", shutdown.
#include <csignal>
#include <cstdio>

#include "engine.h"
#include "uci/uci.h"

int main() {
  // A GUI that closes its end must not kill the engine by signal: writes
  // then fail quietly and the end of input ends the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  InitEngine();
  UciLoop();
  QuitEngine();
}
