/*
 * Forks a child on a pseudo-terminal, gathers the raw bytes it writes until the terminal closes or
 * the deadline passes, then kills and reaps it. The result still holds colour codes and the
 * terminal's line ends; the second function strips the escapes from such text. A failed fork gives
 * an empty string.
 */
#include "support/on_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace hopwise::testing {

std::string OutputOnTerminal(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& workDir, const std::vector<std::string>& environment,
                             std::chrono::seconds timeout) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  // These pointers lead into the strings of words, which must not change or grow before execv.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = environment;
  const std::string folder = workDir.string();

  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::unsetenv("NO_COLOR");
    ::unsetenv("HOPWISE_NOW");
    // putenv keeps the pointer instead of copying, so the entries must live until execv.
    for (std::string& entry : settings) ::putenv(entry.data());
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  std::string raw;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{master, POLLIN, 0};
    // Waiting at most 50 ms at a time lets a silent child still meet the deadline.
    if (::poll(&fd, 1, 50) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // the child has gone and the terminal is closed
      raw.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return raw;
}

std::string WithoutEscapes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skips to the first 'm', which the loop's own step then passes: "\x1b[31mred" becomes "red".
    if (text[i] == '\x1b') {
      while (i < text.size() && text[i] != 'm') ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace hopwise::testing
