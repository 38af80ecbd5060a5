// A piece of code run in a forked child with its standard output captured:
// for what ends the process (the fatal errors of a scan) or changes it for
// good (its descriptor limit). POSIX only: Windows has no fork.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tbtest {

struct ChildResult {
  int exitCode = -1;
  std::string output;
};

// Runs body in a child process with its standard output captured.
inline ChildResult RunInChild(const std::function<void()>& body) {
  int pipeEnds[2];
  ChildResult result;
  if (::pipe(pipeEnds) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    body();
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace tbtest
