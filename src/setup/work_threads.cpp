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

// A thread just started waits on its maker's CPU until the maker gives it up, which one that goes on working does
// only at the end of its turn (milliseconds); the maker therefore steps aside for a moment, and the new thread,
// run at once, moves to another CPU (LeaveCpu) and lets the maker go on.
void StepAside() {
#if defined(__linux__)
  (void)sched_yield();
#else
  std::this_thread::yield();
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

WorkPool::WorkPool(int threads) : threads_(std::max(threads, 0)) {
  if (threads_ == 0) return;
  try {
    const int cpu = CurrentCpu();
    first_ = std::thread([this, cpu] {
      LeaveCpu(cpu);
      Serve(0, threads_);
    });
    StepAside();
  } catch (const std::system_error&) {
    threads_ = 0;  // no thread to be had: every team works alone
  }
}

WorkPool::~WorkPool() {
  Retire();
  if (first_.joinable()) first_.join();
}

void WorkPool::Retire() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  invited_.notify_all();
}

void WorkPool::Serve(int first, int last) {
  // Halves of the range go to new threads, the larger first: every thread started starts its own half in turn,
  // so that all are running after about log2(threads) starts rather than one start after another.
  std::vector<std::thread> started;
  while (last - first > 1) {
    const int middle = first + (last - first + 1) / 2;
    try {
      const int cpu = CurrentCpu();
      started.emplace_back([this, middle, last, cpu] {
        LeaveCpu(cpu);
        Serve(middle, last);
      });
      StepAside();
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running serve
    }
    last = middle;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    invited_.wait(lock, [this] { return stopping_ || !invitations_.empty(); });
    if (invitations_.empty()) break;  // stopping, every invitation taken or withdrawn
    WorkTeam* team = invitations_.front();
    invitations_.pop_front();
    lock.unlock();
    team->help_();
    lock.lock();
    if (--team->helpers_ == 0) team->returned_.notify_all();
  }
  lock.unlock();
  for (std::thread& thread : started) thread.join();
}

WorkTeam::WorkTeam(WorkPool* pool, std::function<void()> help)
    : pool_(pool != nullptr && pool->Threads() > 0 ? pool : nullptr), help_(std::move(help)) {}

WorkTeam::~WorkTeam() { Disband(); }

void WorkTeam::Invite(int helpers) {
  if (pool_ == nullptr || helpers <= 0) return;
  {
    const std::lock_guard<std::mutex> lock(pool_->mutex_);
    pool_->invitations_.insert(pool_->invitations_.end(), static_cast<std::size_t>(helpers), this);
    helpers_ += helpers;
  }
  if (helpers == 1) {
    pool_->invited_.notify_one();
  } else {
    pool_->invited_.notify_all();
  }
}

int WorkTeam::Helpers() {
  if (pool_ == nullptr) return 0;
  const std::lock_guard<std::mutex> lock(pool_->mutex_);
  return helpers_;
}

void WorkTeam::Disband() {
  if (pool_ == nullptr) return;
  std::unique_lock<std::mutex> lock(pool_->mutex_);
  std::deque<WorkTeam*>& invitations = pool_->invitations_;
  const auto untaken = std::remove(invitations.begin(), invitations.end(), this);
  helpers_ -= static_cast<int>(invitations.end() - untaken);
  invitations.erase(untaken, invitations.end());
  returned_.wait(lock, [this] { return helpers_ == 0; });
}

}  // namespace hopwise
