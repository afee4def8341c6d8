// An answer line longer than any answer, streamed through a pipe, costs no more memory than a short one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace hopwise {
namespace {

// Runs a session whose first answer (at the menu, where it is not a choice and is asked again) is a line of
// `lineBytes` characters written through a pipe, then 4 to leave. Returns the largest resident size in KiB, or -1
// when the session did not end normally.
long LargestResidentKib(long lineBytes) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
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
  const std::string chunk(1 << 16, 'x');
  bool written = true;
  for (long sent = 0; sent < lineBytes && written; sent += static_cast<long>(chunk.size())) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<long>(lineBytes - sent, static_cast<long>(chunk.size())));
    written = ::write(pipeFds[1], chunk.data(), size) == static_cast<ssize_t>(size);
  }
  written = written && ::write(pipeFds[1], "\n4\n", 3) == 3;
  ::close(pipeFds[1]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

TEST(LongAnswerTest, AHugeLineIsReadInBoundedMemory) {
  constexpr long kLineBytes = 128L << 20;
  // The largest resident size also counts the test's own pages from before the program started, so the long line
  // is measured against a short one.
  const long shortLine = LargestResidentKib(10);
  const long longLine = LargestResidentKib(kLineBytes);
  ASSERT_GT(shortLine, 0);
  ASSERT_GT(longLine, 0);
  // Keeping the line would take all of it and more; an eighth of it is far above any answer.
  EXPECT_LT(longLine - shortLine, kLineBytes / 8 / 1024) << shortLine << " KiB, then " << longLine << " KiB";
}

}  // namespace
}  // namespace hopwise
