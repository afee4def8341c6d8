// An answer line longer than any answer, streamed through a pipe, costs no more memory than a short one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace hopwise {
namespace {

TEST(LongAnswerTest, AHugeLineIsReadInBoundedMemory) {
  constexpr long kLineBytes = 128L << 20;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[0], 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("HOPWISE_DATE", "2026-12-22", 1);
    ::execl(HOPWISE_BINARY, HOPWISE_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  ::signal(SIGPIPE, SIG_IGN);
  // The long line answers the menu (not a choice, so it is asked again); 4 then leaves.
  const std::string chunk(1 << 16, 'x');
  bool written = true;
  for (long sent = 0; sent < kLineBytes && written; sent += static_cast<long>(chunk.size())) {
    written = ::write(pipeFds[1], chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size());
  }
  written = written && ::write(pipeFds[1], "\n4\n", 3) == 3;
  ::close(pipeFds[1]);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
  EXPECT_TRUE(written);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // ru_maxrss counts KiB. A quarter of the line is well above what the program needs of its own (also under the
  // sanitizers); keeping the line would need all of it and more.
  EXPECT_LT(usage.ru_maxrss, kLineBytes / 4 / 1024) << "largest resident size " << usage.ru_maxrss << " KiB";
}

}  // namespace
}  // namespace hopwise
