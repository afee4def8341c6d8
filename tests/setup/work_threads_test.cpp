#include "setup/work_threads.h"

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace hopwise
