#pragma once
// Runs the real program as a child process with files for its standard streams, an environment of our own and
// a time bound, so a hang is a failure, not a stuck test.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hopwise::testing {

struct ProcessResult {
  int exitStatus = -1;  // exit code, or 128 + signal
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs `program args...` in `workDir` with `input` on standard input. `environment` is added to PATH and HOME.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workDir, const std::string& input,
                         const std::map<std::string, std::string>& environment, int timeoutSeconds = 30);

// The full path of a program on PATH, empty when there is none.
std::string FindProgram(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// The fields of each line of a CSV text (no quoting: the numeric outputs need none).
std::vector<std::vector<std::string>> CsvRows(const std::string& text);

}  // namespace hopwise::testing
