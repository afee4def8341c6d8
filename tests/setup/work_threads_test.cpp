#include "setup/work_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace hopwise {
namespace {

TEST(WorkThreadsTest, CountFollowsTheWorkUnlessOneIsAskedFor) {
  struct Case {
    const char* name;
    std::size_t chunks;
    double chunkUs;
    int requested;
    unsigned hardware;
    int expected;
  };
  const Case cases[] = {
      {"a day's band chart: 24 hours of about 100 us", 24, 100.0, kThreadsFromWork, 16, 1},
      {"just below the least threaded work", 30, 99.0, kThreadsFromWork, 16, 1},
      {"at the least threaded work: one thread per 2 ms", 30, 100.0, kThreadsFromWork, 16, 2},
      {"a large map", 4000, 300.0, kThreadsFromWork, 16, 16},
      {"a large map on a huge machine", 4000, 300.0, kThreadsFromWork, 1000, kMostWorkThreads},
      {"fewer chunks than the work is worth", 3, 10000.0, kThreadsFromWork, 16, 3},
      {"unknown machine", 4000, 300.0, kThreadsFromWork, 0, 1},
      {"no work", 0, 100.0, kThreadsFromWork, 16, 1},
      {"work that is not a number", 10, std::numeric_limits<double>::quiet_NaN(), kThreadsFromWork, 16, 1},
      {"asked for, small work", 24, 100.0, 4, 16, 4},
      {"asked for more than the chunks", 24, 100.0, 40, 16, 24},
      {"asked for more than the most", 4000, 1.0, 500, 16, kMostWorkThreads},
      {"asked for one", 4000, 300.0, 1, 16, 1},
      {"asked for, no chunks", 0, 100.0, 8, 16, 1},
      {"below 1 sizes to the work", 4000, 300.0, -3, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThreadsForWork(c.chunks, c.chunkUs, c.requested, c.hardware), c.expected);
  }
}

// Waits (a few seconds at most) until `done` holds.
template <class Done>
bool Within(const Done& done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// Every helper invited runs the team's work once, on the pool's threads; the teams take the threads in turn, and
// disbanding a team withdraws the invitations no thread has taken yet and waits for the helper still running.
TEST(WorkPoolTest, TeamsTakeThePoolsThreadsInTurnAndDisbandWithdrawsTheRest) {
  WorkPool pool(3);
  std::atomic<int> runs{0};
  {
    WorkTeam team(&pool, [&] { ++runs; });
    team.Invite(3);
    ASSERT_TRUE(Within([&] { return runs == 3; }));
    EXPECT_TRUE(Within([&] { return team.Helpers() == 0; }));
  }
  WorkPool one(1);
  std::atomic<bool> release{false};
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  WorkTeam held(&one, [&] {
    ++first;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  WorkTeam next(&one, [&] { ++second; });
  held.Invite(3);
  ASSERT_TRUE(Within([&] { return first == 1; }));
  next.Invite(1);
  std::thread disbanding([&] { held.Disband(); });
  ASSERT_TRUE(Within([&] { return held.Helpers() == 1; }));  // the two not taken withdrawn, one running
  EXPECT_EQ(second, 0);                                      // behind the held team's helper
  release = true;
  disbanding.join();
  EXPECT_EQ(held.Helpers(), 0);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(Within([&] { return second == 1; }));
}

// Without threads to give (no pool, or a pool of none) a team works alone: invitations are no-ops.
TEST(WorkPoolTest, ATeamWithoutThreadsWorksAlone) {
  WorkPool none(0);
  for (WorkPool* pool : {static_cast<WorkPool*>(nullptr), &none}) {
    int runs = 0;
    WorkTeam team(pool, [&] { ++runs; });
    team.Invite(4);
    EXPECT_EQ(team.Helpers(), 0);
    team.Disband();
    EXPECT_EQ(runs, 0);
  }
}

}  // namespace
}  // namespace hopwise
