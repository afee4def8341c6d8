#pragma once
// How many threads a computation of many independent pieces (the cells of a band chart, the receivers of a map)
// runs on. A thread costs a fraction of a millisecond to start and to share the work with, so a small computation
// runs on the caller's thread alone, a larger one on about one thread per few milliseconds of work; never on more
// threads than there are pieces or the machine has; unless the caller asks for a count.
#include <cstddef>
#include <functional>

#include "hopwise/bounds.h"

namespace hopwise {

// A request for "as many threads as the work is worth" is api::kThreadsFromWork.
using api::kThreadsFromWork;
// Most threads any computation uses.
inline constexpr int kMostWorkThreads = api::kMostThreads;
// Below this much work in all (microseconds) no thread is started.
inline constexpr double kLeastThreadedWorkUs = 3000.0;
// Work (microseconds) that pays for one more thread.
inline constexpr double kWorkPerThreadUs = 2000.0;

// The threads for `chunks` pieces of about `chunkUs` microseconds each. A `requested` count of 1 or more is taken
// as it is, held to the chunks and kMostWorkThreads; kThreadsFromWork (or anything below 1) sizes the count to the
// work: 1 below kLeastThreadedWorkUs, else one per kWorkPerThreadUs, at most the chunks and `hardwareThreads`.
// Always at least 1.
[[nodiscard]] int ThreadsForWork(std::size_t chunks, double chunkUs, int requested, unsigned hardwareThreads);

// Runs `work` on the caller's thread and on `threads` - 1 more, and returns when all of them have returned. Where
// the system has no more threads to give, the ones running share the work. `work` takes its pieces itself (from
// a shared counter) and must not throw.
void RunOnThreads(int threads, const std::function<void()>& work);

}  // namespace hopwise
