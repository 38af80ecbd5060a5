/*
 * Ignores SIGPIPE, so writes to a closed pipe fail instead of killing.
 */
#include "platform/process.h"

#include <csignal>

void PrepareProcess() { std::signal(SIGPIPE, SIG_IGN); }
