// One test run again in a child process of this test executable that has a
// console of its own: a pseudo console, which needs no window, so Wine
// without a display serves it too. The test's body runs in the child; the
// parent checks that it ran and passed, and shows what it printed.
#pragma once
#ifdef _WIN32
#include "platform/windows_api.h"
#undef near
#undef far
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace consolechild {

// In the child's environment: its report pipe, as a handle number.
constexpr const char* CHILD_VARIABLE = "VORNA_CONSOLE_CHILD";
// The child needs a few seconds; Wine under qemu starts it slowly.
constexpr DWORD CHILD_MS = 180000;
// PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, which older headers leave out.
constexpr DWORD_PTR PSEUDOCONSOLE_ATTRIBUTE = 0x20016;

using CreatePseudoConsoleCall = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
using ClosePseudoConsoleCall = void(WINAPI*)(void*);

// Looked up, not linked: systems before Windows 10 1809 lack them.
template <class Call>
Call KernelCall(const char* name) {
  FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name);
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
}

inline std::string CurrentTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(test->test_suite_name()) + "." + test->name();
}

// The parent's side: runs the current test in the child and waits for it.
inline void RunInChild() {
  const auto createConsole = KernelCall<CreatePseudoConsoleCall>("CreatePseudoConsole");
  const auto closeConsole = KernelCall<ClosePseudoConsoleCall>("ClosePseudoConsole");
  if (!createConsole || !closeConsole) GTEST_SKIP() << "this system has no pseudo consoles";

  HANDLE consoleIn, keys, screen, consoleOut;
  ASSERT_TRUE(::CreatePipe(&consoleIn, &keys, nullptr, 0));
  ASSERT_TRUE(::CreatePipe(&screen, &consoleOut, nullptr, 0));
  void* console = nullptr;
  const HRESULT made = createConsole(COORD{80, 25}, consoleIn, consoleOut, 0, &console);
  ::CloseHandle(consoleIn);  // the console host holds its own
  ::CloseHandle(consoleOut);
  // The console's screen goes nowhere, but unread it would stall the host.
  std::thread([screen] {
    char bytes[4096];
    DWORD got = 0;
    while (::ReadFile(screen, bytes, sizeof bytes, &got, nullptr) && got > 0) {
    }
    ::CloseHandle(screen);
  }).detach();
  if (FAILED(made)) {
    ::CloseHandle(keys);
    FAIL() << "CreatePseudoConsole failed";
  }

  // The child's report: the one handle it inherits.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE report, childReport;
  ASSERT_TRUE(::CreatePipe(&report, &childReport, &inheritable, 0));
  ::SetHandleInformation(report, HANDLE_FLAG_INHERIT, 0);
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
  std::vector<std::uintptr_t> listWords(size / sizeof(std::uintptr_t) + 1);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listWords.data());
  const bool listMade = ::InitializeProcThreadAttributeList(list, 2, 0, &size);
  bool ready =
      listMade &&
      ::UpdateProcThreadAttribute(list, 0, PSEUDOCONSOLE_ATTRIBUTE, console, sizeof console, nullptr, nullptr) &&
      ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &childReport, sizeof childReport,
                                  nullptr, nullptr);

  const std::string name = CurrentTestName();
  wchar_t path[MAX_PATH];
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring commandLine =
      L"\"" + std::wstring(path) + L"\" --gtest_filter=" + std::wstring(name.begin(), name.end());
  char handleText[32];
  std::snprintf(handleText, sizeof handleText, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(childReport)));
  ::SetEnvironmentVariableA(CHILD_VARIABLE, handleText);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = list;
  // What the child prints before it takes the pipe over goes there too
  // (64-bit Wine shows it on the console instead).
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdOutput = childReport;
  startup.StartupInfo.hStdError = childReport;
  PROCESS_INFORMATION child{};
  ready = ready && ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                                    nullptr, nullptr, &startup.StartupInfo, &child);
  ::SetEnvironmentVariableA(CHILD_VARIABLE, nullptr);
  ::CloseHandle(childReport);

  std::string output;
  std::thread reading([&] {
    char bytes[4096];
    DWORD got = 0;
    while (::ReadFile(report, bytes, sizeof bytes, &got, nullptr) && got > 0) output.append(bytes, got);
  });
  DWORD exitCode = 1;
  bool finished = false;
  if (ready) {
    finished = ::WaitForSingleObject(child.hProcess, CHILD_MS) == WAIT_OBJECT_0;
    if (!finished) ::TerminateProcess(child.hProcess, 1);
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::GetExitCodeProcess(child.hProcess, &exitCode);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
  }
  reading.join();
  ::CloseHandle(report);
  if (listMade) ::DeleteProcThreadAttributeList(list);
  closeConsole(console);
  ::CloseHandle(keys);

  ASSERT_TRUE(ready) << "the child could not be started";
  const bool passed = output.find("[       OK ] " + name) != std::string::npos;
  EXPECT_TRUE(finished && exitCode == 0 && passed)
      << (finished ? "" : "the child did not finish; ") << "exit code " << exitCode << ", its output:\n" << output;
}

// In the child: its output goes to the parent from here on; true. In the
// parent: the test has run in the child; false (the body is done).
inline bool InOwnConsole() {
  const char* report = std::getenv(CHILD_VARIABLE);
  if (!report) {
    RunInChild();
    return false;
  }
  // A copy: standard output may already be this very handle, which the
  // descriptor swap below closes.
  HANDLE handle = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(std::strtoull(report, nullptr, 16)),
                    ::GetCurrentProcess(), &handle, 0, FALSE, DUPLICATE_SAME_ACCESS);
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
  std::fflush(stdout);
  std::fflush(stderr);
  ::_dup2(fd, 1);
  ::_dup2(fd, 2);
  ::_close(fd);
  return true;
}

}  // namespace consolechild
#endif
