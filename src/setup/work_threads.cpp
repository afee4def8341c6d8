#include "setup/work_threads.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace hopwise {
namespace {

// The CPU the calling thread runs on, -1 where that cannot be told.
int CurrentCpu() {
#if defined(__linux__)
  return sched_getcpu();
#else
  return -1;
#endif
}

// A new thread starts on the CPU of the thread that made it, and the two share it, in turns of a few milliseconds,
// until the scheduler's balancing moves one of them: tens of milliseconds of a two-thread map. A worker therefore
// steps off its maker's CPU as it starts: it narrows its own CPUs to the others it may use (the system moves it to
// one of them there and then) and widens them again at once, so that the scheduler stays free to place it later.
void LeaveCpu(int makerCpu) {
#if defined(__linux__)
  if (makerCpu < 0 || makerCpu >= CPU_SETSIZE) return;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (!CPU_ISSET(makerCpu, &allowed) || CPU_COUNT(&allowed) < 2) return;
  cpu_set_t others = allowed;
  CPU_CLR(makerCpu, &others);
  if (sched_setaffinity(0, sizeof others, &others) != 0) return;
  (void)sched_setaffinity(0, sizeof allowed, &allowed);
#else
  (void)makerCpu;
#endif
}

}  // namespace

int ThreadsForWork(std::size_t chunks, double chunkUs, int requested, unsigned hardwareThreads) {
  const auto most = static_cast<std::size_t>(kMostWorkThreads);
  const std::size_t pieces = std::max<std::size_t>(chunks, 1);
  if (requested >= 1) return static_cast<int>(std::min({static_cast<std::size_t>(requested), pieces, most}));
  const double workUs = static_cast<double>(chunks) * chunkUs;
  if (!(workUs >= kLeastThreadedWorkUs)) return 1;
  const double worth = std::min(std::ceil(workUs / kWorkPerThreadUs), static_cast<double>(most));
  const std::size_t machine = std::max<std::size_t>(hardwareThreads, 1);
  return static_cast<int>(std::min({static_cast<std::size_t>(worth), pieces, machine, most}));
}

void RunOnThreads(int threads, const std::function<void()>& work) {
  std::vector<std::thread> pool;
  const int makerCpu = threads > 1 ? CurrentCpu() : -1;
  for (int t = 1; t < threads; ++t) {
    try {
      pool.emplace_back([&work, makerCpu] {
        LeaveCpu(makerCpu);
        work();
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running (and this one) share the work
    }
  }
  work();
  for (std::thread& thread : pool) thread.join();
}

}  // namespace hopwise
