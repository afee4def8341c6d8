#include "setup/work_threads.h"

#include <algorithm>
#include <cmath>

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

}  // namespace hopwise
