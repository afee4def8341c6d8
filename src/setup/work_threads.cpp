#include "setup/work_threads.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace hopwise {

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
  for (int t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running (and this one) share the work
    }
  }
  work();
  for (std::thread& thread : pool) thread.join();
}

}  // namespace hopwise
