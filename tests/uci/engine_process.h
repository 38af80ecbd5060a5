// The built engine as a child process behind two pipes, as a GUI runs it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class EngineProcess {
 public:
  // Generous bound for any single wait, so that a hang fails the test
  // instead of blocking the suite.
  static constexpr int WAIT_MS = 60000;

  explicit EngineProcess(const std::string& workingDirectory = "") {
    signal(SIGPIPE, SIG_IGN);
    int toEngine[2], fromEngine[2];
    if (::pipe(toEngine) != 0 || ::pipe(fromEngine) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      signal(SIGPIPE, SIG_DFL);   // as a GUI would leave it
      ::dup2(toEngine[0], STDIN_FILENO);
      ::dup2(fromEngine[1], STDOUT_FILENO);
      ::close(toEngine[0]);
      ::close(toEngine[1]);
      ::close(fromEngine[0]);
      ::close(fromEngine[1]);
      if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
      ::execl(VORNA_BINARY, VORNA_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toEngine[0]);
    ::close(fromEngine[1]);
    input = toEngine[1];
    output = fromEngine[0];
  }

  ~EngineProcess() {
    CloseInput();
    CloseOutput();
    if (pid > 0 && !reaped) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  bool Started() const { return pid > 0; }

  // Writes the text as it stands (add the line ends yourself).
  bool Send(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(input, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void CloseInput() {
    if (input >= 0) ::close(input);
    input = -1;
  }
  void CloseOutput() {
    if (output >= 0) ::close(output);
    output = -1;
  }

  // The next line without its line end; false at end of output or after
  // the wait bound.
  bool ReadLine(std::string& line, int waitMs = WAIT_MS) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      std::size_t end = pending.find('\n');
      if (end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return true;
      }
      if (eof || output < 0) return false;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd request{output, POLLIN, 0};
      int ready = ::poll(&request, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char chunk[65536];
      ssize_t n = ::read(output, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        eof = true;
        continue;
      }
      pending.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Reads lines until one starts with prefix; every line read (that one
  // included) is appended to seen. False when output ends first.
  bool ReadUntil(const std::string& prefix, std::vector<std::string>* seen = nullptr) {
    std::string line;
    while (ReadLine(line)) {
      if (seen) seen->push_back(line);
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  // Everything up to the end of output, as raw bytes.
  std::string ReadAll() {
    std::string all, line;
    while (ReadLine(line)) all += line + "\n";
    all += pending;
    pending.clear();
    return all;
  }

  // Exit status (0..255), 1000 + signal number when killed by one, -1 when
  // the process did not end within the wait bound (it is then killed).
  int WaitForExit(int waitMs = WAIT_MS) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int status = 0;
    for (;;) {
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        reaped = true;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return -2;
  }

 private:
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  bool eof = false;
  bool reaped = false;
  std::string pending;
};
