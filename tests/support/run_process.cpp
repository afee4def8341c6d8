/*
 * Runs a program in a forked child whose standard streams are files in a scratch folder, and hands
 * back its exit status and what it wrote. The input file is written before the fork; the parent
 * then polls until the child ends or its time is up, and reads the output files once the child is
 * reaped. Files instead of pipes let the child write at length without the parent draining it
 * meanwhile. execve does no PATH search, so a bare program name needs FindProgram first.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace hopwise::testing {

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry in PATH means the current directory, so "/bin::/usr/bin" also looks in ".".
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that can't be opened inserts nothing, so a missing output file reads as empty text.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream parts(line);
    while (std::getline(parts, field, ',')) fields.push_back(field);
    // getline yields no field after a final comma: "a,b," gives two fields, and this adds the
    // empty third. An empty line stays a row without fields.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    rows.push_back(fields);
  }
  return rows;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workDir, const std::string& input,
                         const std::map<std::string, std::string>& environment, int timeoutSeconds) {
  const std::filesystem::path io = std::filesystem::temp_directory_path() /
                                   ("hopwise_io_" + std::to_string(::getpid()) + "_" +
                                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(io);
  WriteFile(io / "in", input);
  ProcessResult result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open((io / "in").c_str(), O_RDONLY);
    const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The streams are opened before this, so their paths don't depend on workDir. A failed chdir
    // shows up as exit code 126, a failed execve as 127.
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    std::vector<std::string> envText;
    const char* path = std::getenv("PATH");
    envText.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"));
    envText.push_back("HOME=" + workDir.string());
    if (const char* asan = std::getenv("ASAN_OPTIONS")) envText.push_back(std::string("ASAN_OPTIONS=") + asan);
    if (const char* ubsan = std::getenv("UBSAN_OPTIONS")) envText.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
    for (const auto& [key, value] : environment) envText.push_back(key + "=" + value);
    std::vector<char*> envp;
    // execve takes pointers into these strings, so envText must be complete by now: adding to it
    // later could move them.
    for (auto& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& entry : argText) argv.push_back(entry.data());
    argv.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // SIGKILL can't be caught, so the blocking wait after it reaps the child and fills status,
    // which normally becomes 128 + 9 = 137.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.exitStatus = 128 + WTERMSIG(status);
  result.out = ReadFile(io / "out");
  result.err = ReadFile(io / "err");
  std::filesystem::remove_all(io);
  return result;
}

}  // namespace hopwise::testing
