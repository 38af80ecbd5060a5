// The built engine as a child process behind two pipes, as a GUI runs it:
// fork and exec on POSIX systems, CreateProcess with pipe handles on
// Windows (what Windows GUIs do).
#pragma once
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h defines these as empty macros; engine headers use them as names.
#undef near
#undef far
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The engine executable in the form the system's process calls take. A
// Windows build made on Linux knows it by its Linux path, which Wine reaches
// through drive Z: (the Linux root).
inline std::string EngineBinaryPath() {
  std::string path = VORNA_BINARY;
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

class EngineProcess {
 public:
  // Generous bound for any single wait, so that a hang fails the test
  // instead of blocking the suite.
  static constexpr int WAIT_MS = 60000;

  explicit EngineProcess(const std::string& workingDirectory = "") { Start(workingDirectory); }

  ~EngineProcess() {
    CloseInput();
    CloseOutput();
    Kill();
  }

  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  bool Started() const;

  // Writes the text as it stands (add the line ends yourself).
  bool Send(const std::string& text);

  void CloseInput();
  void CloseOutput();

  // The next line without its line end (LF, or CR LF as Windows programs
  // end lines); false at end of output or after the wait bound.
  bool ReadLine(std::string& line, int waitMs = WAIT_MS) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      std::size_t end = pending.find('\n');
      if (end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 1);
        const bool crLf = !line.empty() && line.back() == '\r';
        if (crLf) line.pop_back();
        ++(crLf ? crLfLines : lfLines);
        return true;
      }
      if (eof) return false;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (!ReadSome(static_cast<int>(left.count()))) return false;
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

  // Everything up to the end of output, each line ended by LF.
  std::string ReadAll() {
    std::string all, line;
    while (ReadLine(line)) all += line + "\n";
    all += pending;
    pending.clear();
    return all;
  }

  // Exit status (0..255 on POSIX systems, the full exit code on Windows),
  // 1000 + signal number when killed by one, -1 when the process did not end
  // within the wait bound (it is then killed).
  int WaitForExit(int waitMs = WAIT_MS);

  // Lines read so far that ended in CR LF, and in a bare LF.
  int crLfLines = 0;
  int lfLines = 0;

#ifdef _WIN32
  // The child's process handle (null when it did not start or has ended).
  HANDLE NativeHandle() const { return process; }
#endif

 private:
  void Start(const std::string& workingDirectory);
  void Kill();
  // Appends what the engine wrote to pending, waiting up to waitMs for it;
  // sets eof at the end of output. False when nothing came in time.
  bool ReadSome(int waitMs);

  bool eof = false;
  std::string pending;

#ifdef _WIN32
  HANDLE process = nullptr;
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
#else
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  bool reaped = false;
#endif
};

#ifdef _WIN32

inline void EngineProcess::Start(const std::string& workingDirectory) {
  // The child's ends are inheritable, ours are not: the engine must see the
  // end of its input when this side closes it.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childInput = INVALID_HANDLE_VALUE, childOutput = INVALID_HANDLE_VALUE;
  if (!CreatePipe(&childInput, &input, &inheritable, 0)) return;
  if (!CreatePipe(&output, &childOutput, &inheritable, 0)) {
    CloseHandle(childInput);
    return;
  }
  SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  std::string binary = EngineBinaryPath();
  std::string commandLine = "\"" + binary + "\"";
  if (CreateProcessA(binary.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process = info.hProcess;
  }
  CloseHandle(childInput);
  CloseHandle(childOutput);
}

inline bool EngineProcess::Started() const { return process != nullptr; }

inline bool EngineProcess::Send(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    if (input == INVALID_HANDLE_VALUE || !WriteFile(input, text.data() + done, size, &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

inline void EngineProcess::CloseInput() {
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  input = INVALID_HANDLE_VALUE;
}

inline void EngineProcess::CloseOutput() {
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  output = INVALID_HANDLE_VALUE;
  eof = true;
}

inline bool EngineProcess::ReadSome(int waitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    DWORD available = 0;
    // A failed peek: the engine's end is closed, and a read takes what is
    // left without waiting.
    const bool open = PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr);
    if (!open || available > 0) {
      char chunk[65536];
      DWORD got = 0;
      const DWORD size = open ? std::min<DWORD>(available, sizeof chunk) : sizeof chunk;
      if (!ReadFile(output, chunk, size, &got, nullptr) || got == 0) {
        eof = true;
        return true;
      }
      pending.append(chunk, got);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(1);
  }
}

inline int EngineProcess::WaitForExit(int waitMs) {
  if (!process) return -1;
  if (WaitForSingleObject(process, static_cast<DWORD>(waitMs)) != WAIT_OBJECT_0) {
    Kill();
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  process = nullptr;
  return static_cast<int>(code);
}

inline void EngineProcess::Kill() {
  if (!process) return;
  TerminateProcess(process, 1);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  process = nullptr;
}

#else

inline void EngineProcess::Start(const std::string& workingDirectory) {
  signal(SIGPIPE, SIG_IGN);
  int toEngine[2], fromEngine[2];
  if (::pipe(toEngine) != 0 || ::pipe(fromEngine) != 0) return;
  const std::string binary = EngineBinaryPath();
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
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toEngine[0]);
  ::close(fromEngine[1]);
  input = toEngine[1];
  output = fromEngine[0];
}

inline bool EngineProcess::Started() const { return pid > 0; }

inline bool EngineProcess::Send(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(input, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

inline void EngineProcess::CloseInput() {
  if (input >= 0) ::close(input);
  input = -1;
}

inline void EngineProcess::CloseOutput() {
  if (output >= 0) ::close(output);
  output = -1;
  eof = true;
}

inline bool EngineProcess::ReadSome(int waitMs) {
  for (;;) {
    pollfd request{output, POLLIN, 0};
    int ready = ::poll(&request, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[65536];
    ssize_t n = ::read(output, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      eof = true;
      return true;
    }
    pending.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

inline int EngineProcess::WaitForExit(int waitMs) {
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

inline void EngineProcess::Kill() {
  if (pid > 0 && !reaped) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    reaped = true;
  }
}

#endif
