#pragma once
// How many threads a computation of many independent pieces (the cells of a band chart, the receivers of a map)
// runs on. A thread costs a fraction of a millisecond to start and to share the work with, so a small computation
// runs on the caller's thread alone, a larger one on about one thread per few milliseconds of work; never on more
// threads than there are pieces or the machine has; unless the caller asks for a count.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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

class WorkTeam;

// Threads kept waiting for work, so that a computation that wants helpers takes them here instead of starting
// threads of its own: a server keeps one for all its maps, a map of the command line one for its hours. They start
// at once, each of the first ones starting some of the others, so that a pool of many soon works at full strength
// while the thread that made it goes on. Computations that want more helpers than are free queue for them in
// turn. The pool must outlive every team that takes helpers from it.
class WorkPool {
 public:
  explicit WorkPool(int threads);  // 0 or less: none, every team works alone
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  [[nodiscard]] int Threads() const { return threads_; }
  // The last work has been handed out: the threads end as soon as no invitation is left for them, beside that
  // work rather than after it (an invitation made later may find no thread, and is withdrawn at Disband).
  void Retire();

 private:
  friend class WorkTeam;
  // The thread `first` of [first, last): starts the others of its range, then takes invitations until stopped.
  void Serve(int first, int last);

  int threads_;
  std::mutex mutex_;
  std::condition_variable invited_;
  std::deque<WorkTeam*> invitations_;  // one per helper asked for and not yet taken
  bool stopping_ = false;
  std::thread first_;
};

// The helpers one computation takes from a pool. Invite(n) asks for n more: each of n threads of the pool, as it
// comes free, runs `help` once. `help` must not throw, and must wait for nothing but the work of the team itself
// (never for a reader of its results), so that no computation holds the pool's threads for longer than its work
// takes; a helper that finds nothing to do now returns, and the computation invites another when there is.
// Disband (also on destruction) withdraws the invitations not yet taken and waits for the helpers running.
class WorkTeam {
 public:
  // No pool: Invite does nothing, the computation works alone.
  WorkTeam(WorkPool* pool, std::function<void()> help);
  ~WorkTeam();
  WorkTeam(const WorkTeam&) = delete;
  WorkTeam& operator=(const WorkTeam&) = delete;

  void Invite(int helpers);
  // Helpers invited that have not returned yet (running, or still to be taken).
  [[nodiscard]] int Helpers();
  void Disband();

 private:
  friend class WorkPool;
  WorkPool* pool_;
  std::function<void()> help_;
  int helpers_ = 0;  // under the pool's mutex
  std::condition_variable returned_;
};

}  // namespace hopwise
