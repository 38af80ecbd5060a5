// Scaling of the search over threads: for 1, 2, 4 and 8 threads (up to the
// machine's cores) the nodes per second and the time to reach a fixed depth
// over a fixed set of positions, with the speed-up over one thread
// (geometric mean over the positions), and where the helpers' time goes:
// the share of it they spend idle, the delay from a split to a helper
// taking its first move there, lock waits and the copying of split nodes,
// the speed of a thread while it searches (nodes per second of busy thread
// time over the one-thread nodes per second: below 1 is memory shared with
// the other threads and the split work, apart from idle time),
// split points joined after the split, and the share of time the threads
// were ready to run but waited for a core (a machine busy with other work
// shows there: the figures then say little about the engine). A second
// table splits the idle time by the length of the idle stretches; with
// --phases a third gives, for the most threads, each iteration's share of
// the time and its idle threads (sampled every 50 us by one more thread).
// With --cores, as many one-thread searches as the most threads then run at
// once, each in a process of its own pinned to a core, and the most threads'
// nodes per second are set against theirs: on a machine whose cores differ
// in speed, or change speed under other load (a shared virtual machine),
// one thread on one core is no measure for all of them.
// Usage: threads_bench [--phases] [--cores] [depth] [most threads] [counts]
// (defaults 11, 8 and 1,2,4,8; e.g. 1,8 for a quicker comparison; one thread
// always runs first, the other figures are relative to it)
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/init.h"
#include "eval/king_safety.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "search/hash.h"
#include "search/search_globals.h"
#include "search/search_start.h"
#include "search/thread_times.h"
#include "search/split.h"
#include "search/threads.h"
#include "uci/options.h"

namespace {

const char* const POSITIONS[] = {
    "r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq",
    "1k1r3r/pp2qpp1/3b1n1p/3pNQ2/2pP1P2/2N1P3/PP4PP/1K1RR3 b",
    "r6k/pp4p1/2p1b3/3pP3/7q/P2B3r/1PP2Q1P/2K1R1R1 w",
    "2r2rk1/1p1bq3/p3p2p/3pPpp1/1P1Q4/P7/2P2PPP/2R1RBK1 b",
    "r1b2r1k/pp2q1pp/2p2p2/2p1n2N/4P3/1PNP2QP/1PP2RP1/5RK1 w",
    "r2qrnk1/pp3ppb/3b1n1p/1Pp1p3/2P1P2N/P5P1/1B1NQPBP/R4RK1 w",
    "r2qkb1r/1b3ppp/p3pn2/1p6/1n1P4/1BN2N2/PP2QPPP/R1BR2K1 w kq",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w",
};
constexpr int POSITION_COUNT = sizeof POSITIONS / sizeof POSITIONS[0];

// Samples of the iteration in progress and of the idle threads, taken
// every 50 us while a search runs.
struct PhaseSamples {
  double samples[MAX_PLY + 1] = {};
  double idleThreads[MAX_PLY + 1] = {};
};

std::thread StartSampler(PhaseSamples& phases, int threads, const std::atomic<bool>& done) {
  return std::thread([&phases, threads, &done] {
    while (!done.load(std::memory_order_relaxed)) {
      int idle = 0;
      for (int t = 0; t < threads; ++t) idle += threadSlots[t].idle.load(std::memory_order_relaxed);
      const int iteration = std::clamp(searchProgress.iterationDepth.load(std::memory_order_relaxed), 0, MAX_PLY);
      phases.samples[iteration] += 1;
      phases.idleThreads[iteration] += idle;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
}

struct Run {
  u64 nodes;
  i64 ms;
};

// Time the process's threads spent waiting for a core, from the
// scheduler's own accounts (0 where the system keeps none).
u64 RunQueueWaitNs() {
  u64 sum = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    unsigned long long onCpu = 0, waiting = 0;
    if (stat >> onCpu >> waiting) sum += waiting;
  }
  return sum;
}

// The thread times of the searches of one thread count, summed.
struct TimeSums {
  double wallNs = 0;        // search time x threads
  double helperNs = 0;      // search time x helpers (threads 1..n-1)
  double helperBusyNs = 0;
  double ownerWaitNs = 0;   // thread 0 waiting at its split points
  double handoverNs = 0;
  double handovers = 0;
  double handoverMaxNs = 0;
  double lockWaitNs = 0;
  double copyNs = 0;
  double lateJoins = 0;
  double runQueueNs = 0;
  double idleByLengthNs[4] = {};

  void Add(int threads, u64 searchNs, u64 queuedNs) {
    runQueueNs += static_cast<double>(queuedNs);
    wallNs += static_cast<double>(searchNs) * threads;
    helperNs += static_cast<double>(searchNs) * (threads - 1);
    for (int t = 0; t < threads; ++t) {
      const ThreadTimes& times = threadTimes[t];
      const double wait = static_cast<double>(times.waitNs.load());
      if (t == 0)
        ownerWaitNs += wait;
      else
        helperBusyNs += static_cast<double>(times.helpNs.load()) - wait;
      handoverNs += static_cast<double>(times.handoverNs.load());
      handovers += static_cast<double>(times.handovers.load());
      handoverMaxNs = std::max(handoverMaxNs, static_cast<double>(times.handoverMaxNs.load()));
      lockWaitNs += static_cast<double>(times.lockWaitNs.load());
      copyNs += static_cast<double>(times.copyNs.load());
      lateJoins += static_cast<double>(times.lateJoins.load());
      for (int b = 0; b < 4; ++b) idleByLengthNs[b] += static_cast<double>(times.idleByLengthNs[b].load());
    }
  }
};

// The flag by which this program runs as one of the per-core searches: the
// one-thread pass only, its nodes and milliseconds printed on one line.
constexpr const char* ONE_CORE_FLAG = "--one-core";

// One process per core, each running the one-thread pass pinned to its
// core, all at once; their nodes per second, or none if one failed.
std::vector<double> PerCoreNps(int processes, u32 depth) {
  struct Child {
    pid_t pid;
    int readEnd;
  };
  std::vector<Child> children;
  const std::string depthText = std::to_string(depth);
  // The cores this process may use, in order (not always 0 to n - 1).
  std::vector<int> cpus;
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  for (int k = 0; k < processes; ++k) {
    const int cpu = cpus.empty() ? k : cpus[static_cast<std::size_t>(k) % cpus.size()];
    int fds[2];
    if (::pipe(fds) != 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      ::sched_setaffinity(0, sizeof set, &set);
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      char* childArgs[] = {const_cast<char*>("threads_bench"), const_cast<char*>(ONE_CORE_FLAG),
                           const_cast<char*>(depthText.c_str()), nullptr};
      ::execv("/proc/self/exe", childArgs);
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      break;
    }
    children.push_back({pid, fds[0]});
  }
  std::vector<double> nps;
  for (const Child& child : children) {
    char line[128] = {};
    std::size_t length = 0;
    for (ssize_t got; length + 1 < sizeof line && (got = ::read(child.readEnd, line + length, sizeof line - 1 - length)) > 0;)
      length += static_cast<std::size_t>(got);
    ::close(child.readEnd);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    unsigned long long nodes = 0;
    long long ms = 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::sscanf(line, "%llu %lld", &nodes, &ms) == 2 && ms > 0)
      nps.push_back(static_cast<double>(nodes) * 1000.0 / static_cast<double>(ms));
  }
  if (static_cast<int>(nps.size()) != processes) nps.clear();
  return nps;
}

}  // namespace

int main(int argc, char** argv) {
  bool phases = false;
  bool perCore = false;
  bool oneCore = false;
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--phases") == 0)
      phases = true;
    else if (std::strcmp(argv[i], "--cores") == 0)
      perCore = true;
    else if (std::strcmp(argv[i], ONE_CORE_FLAG) == 0)
      oneCore = true;
    else
      args.push_back(argv[i]);
  }
  argc = static_cast<int>(args.size());
  argv = args.data();
  const u32 depth = argc > 1 ? static_cast<u32>(std::atoi(argv[1])) : 11;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int most = std::min(argc > 2 ? std::atoi(argv[2]) : MAX_THREADS, MAX_THREADS);
  InitBoardTables();
  InitKingSafety();
  InitThreads();
  theHash.Resize(64);
  theOptions.DeclareTuningKeys();
  theOptions.DeclareUciOptions();
  theOptions.SetOptionText("OwnBook", "false");
  int silent[2];
  if (::pipe(silent) == 0) SetInputDescriptor(silent[0]);   // polls find no command

  // The searches' own lines go to /dev/null; the figures to the real output.
  const int out = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY);
  std::FILE* report = oneCore ? std::fopen("/dev/null", "w") : ::fdopen(out, "w");
  std::fprintf(report, "depth %u, %d positions, 64 MB hash cleared per search, %d cores\n", depth, POSITION_COUNT,
               cores);

  std::vector<int> counts{1};
  const char* chosen = oneCore ? "" : argc > 3 ? argv[3] : "2,4,8";
  for (const char* p = chosen; *p;) {
    const int threads = std::atoi(p);
    if (threads > counts.back() && threads <= std::min(most, cores)) counts.push_back(threads);
    p += std::strcspn(p, ",");
    if (*p) ++p;
  }

  std::vector<Run> single(POSITION_COUNT);
  u64 singleNps = 0;
  u64 mostNps = 0;
  std::fprintf(report, "%7s %12s %9s %10s %9s %13s %8s %7s %7s %8s %9s %6s %8s %8s %8s %6s\n", "threads", "nodes", "ms",
               "nodes/s", "nps gain", "time-to-depth", "splits", "idle%", "wait0%", "handover", "max", "lock%",
               "copy/sp", "joins", "queued%", "busy");
  std::vector<std::array<double, 4>> stretchShares;
  PhaseSamples phaseSamples;
  for (int threads : counts) {
    const bool sampled = phases && threads == counts.back();
    theOptions.SetOptionText("Max CPUs", std::to_string(threads).c_str());
    u64 nodes = 0;
    i64 ms = 0;
    double logSpeedUp = 0;
    const u64 splitsBefore = SplitCount();
    TimeSums sums;
    for (int i = 0; i < POSITION_COUNT; ++i) {
      SetFen(POSITIONS[i]);
      theOptions.ApplyOptions(static_cast<Colour>(rootPosition.sideToMove));
      theHash.Clear();
      GoLimits limits;
      limits.depth = depth;
      ::dup2(null, STDOUT_FILENO);
      ResetSearch();
      ClearThreadTimes();
      const u64 queuedBefore = RunQueueWaitNs();
      const u64 start = NowNs();
      std::atomic<bool> searchDone{false};
      std::thread sampler;
      if (sampled) sampler = StartSampler(phaseSamples, threads, searchDone);
      SearchWithLimits(limits, nullptr);
      const u64 searchNs = NowNs() - start;
      searchDone.store(true, std::memory_order_relaxed);
      if (sampler.joinable()) sampler.join();
      sums.Add(threads, searchNs, RunQueueWaitNs() - queuedBefore);
      const Run run{NodeCount(), std::max<i64>(static_cast<i64>(searchNs / 1000000), 1)};
      ::dup2(out, STDOUT_FILENO);
      currentSearchState = SEARCH_IDLE;
      if (threads == 1) single[i] = run;
      nodes += run.nodes;
      ms += run.ms;
      logSpeedUp += std::log(static_cast<double>(single[i].ms) / static_cast<double>(run.ms));
    }
    if (oneCore) {
      ::dprintf(out, "%llu %lld\n", static_cast<unsigned long long>(nodes), static_cast<long long>(ms));
      return 0;
    }
    const u64 nps = nodes * 1000 / static_cast<u64>(ms);
    if (threads == 1) singleNps = nps;
    mostNps = nps;
    const u64 splits = SplitCount() - splitsBefore;
    const double helperIdle = sums.helperNs > 0 ? 100.0 * (1.0 - sums.helperBusyNs / sums.helperNs) : 0.0;
    const double handoverUs = sums.handovers > 0 ? sums.handoverNs / sums.handovers / 1000.0 : 0.0;
    // Busy thread time: thread 0 outside its waits, the helpers inside split
    // points and outside their own waits.
    const double busyNs = sums.wallNs / threads - sums.ownerWaitNs + sums.helperBusyNs;
    const double busySpeed =
        busyNs > 0 ? static_cast<double>(nodes) * 1e9 / busyNs / static_cast<double>(singleNps) : 0.0;
    std::fprintf(report, "%7d %12llu %9lld %10llu %8.2fx %12.2fx %8llu %6.1f%% %6.1f%% %6.1fus %7.0fus %5.2f%% %6.1fus %8.0f %7.1f%% %5.2fx\n",
                 threads, static_cast<unsigned long long>(nodes), static_cast<long long>(ms),
                 static_cast<unsigned long long>(nps), static_cast<double>(nps) / static_cast<double>(singleNps),
                 std::exp(logSpeedUp / POSITION_COUNT), static_cast<unsigned long long>(splits), helperIdle,
                 100.0 * sums.ownerWaitNs / (sums.wallNs / threads), handoverUs, sums.handoverMaxNs / 1000.0,
                 100.0 * sums.lockWaitNs / sums.wallNs, splits ? sums.copyNs / static_cast<double>(splits) / 1000.0 : 0.0,
                 sums.lateJoins, 100.0 * sums.runQueueNs / sums.wallNs, busySpeed);
    std::fflush(report);
    const double idleNs = sums.idleByLengthNs[0] + sums.idleByLengthNs[1] + sums.idleByLengthNs[2] + sums.idleByLengthNs[3];
    std::array<double, 4> shares{};
    for (int b = 0; b < 4; ++b) shares[b] = idleNs > 0 ? 100.0 * sums.idleByLengthNs[b] / idleNs : 0.0;
    stretchShares.push_back(shares);
  }
  std::fprintf(report, "\nidle time by the length of its stretches\n%7s %9s %9s %9s %9s\n", "threads", "<16us", "<128us",
               "<1ms", ">=1ms");
  for (std::size_t k = 1; k < counts.size(); ++k)
    std::fprintf(report, "%7d %8.1f%% %8.1f%% %8.1f%% %8.1f%%\n", counts[k], stretchShares[k][0], stretchShares[k][1],
                 stretchShares[k][2], stretchShares[k][3]);
  if (phases && counts.size() > 1) {
    double all = 0;
    for (double n : phaseSamples.samples) all += n;
    std::fprintf(report, "\nby iteration, %d threads\n%9s %7s %12s %14s\n", counts.back(), "iteration", "time",
                 "idle threads", "idle of total");
    for (int d = 0; d <= MAX_PLY; ++d) {
      const double n = phaseSamples.samples[d];
      if (n == 0) continue;
      std::fprintf(report, "%9d %6.1f%% %12.2f %13.1f%%\n", d, 100.0 * n / all, phaseSamples.idleThreads[d] / n,
                   100.0 * phaseSamples.idleThreads[d] / all / counts.back());
    }
  }
  if (perCore && counts.size() > 1) {
    const int n = counts.back();
    std::vector<double> nps = PerCoreNps(n, depth);
    if (nps.empty()) {
      std::fprintf(report, "\nthe one-thread searches per core failed\n");
    } else {
      std::sort(nps.begin(), nps.end());
      double all = 0;
      for (double v : nps) all += v;
      std::fprintf(report,
                   "\n%d one-thread searches at once, one per core: nodes/s per core %.0f to %.0f (median %.0f), "
                   "%.0f in all\n%d threads: %.2f of that, %.2fx the mean core\n",
                   n, nps.front(), nps.back(), nps[nps.size() / 2], all, n, static_cast<double>(mostNps) / all,
                   static_cast<double>(mostNps) * n / all);
    }
  }
  std::fclose(report);
  return 0;
}
