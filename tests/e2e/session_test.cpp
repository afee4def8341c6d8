// Whole sessions through the real program in scripted mode, compared with stored expected files.
//
// Each folder of tests/e2e/sessions holds one session:
//   answers.txt        the operator's answers, one per line
//   env                optional KEY=VALUE lines added to the environment (HOPWISE_DATE is 2026-12-22 by default)
//   given/             optional files placed in the working directory before the run (a stored HOPWISE.QTH)
//   expected/status    the exit status
//   expected/transcript.txt, expected/stderr.txt
//   expected/files/    every file in the working directory after the run (reports, printer output, HOPWISE.QTH)
// The working directory's path is written <WORKDIR> in the expected texts. After an intended change, regenerate
// the expected files with
//   HOPWISE_UPDATE_GOLDEN=1 ctest --test-dir build -R Sessions
// and review the change as a diff (git diff tests/e2e/sessions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "support/run_process.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunProcess;
using testing::WriteFile;

const fs::path kSessionsDir = fs::path(HOPWISE_SOURCE_DIR) / "tests" / "e2e" / "sessions";

std::vector<std::string> SessionNames() {
  std::vector<std::string> names;
  if (fs::exists(kSessionsDir)) {
    for (const auto& entry : fs::directory_iterator(kSessionsDir)) {
      if (entry.is_directory() && fs::exists(entry.path() / "answers.txt")) names.push_back(entry.path().filename());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool UpdatingGolden() {
  const char* flag = std::getenv("HOPWISE_UPDATE_GOLDEN");
  return flag != nullptr && std::string(flag) == "1";
}

void Compare(const fs::path& expectedPath, const std::string& actual) {
  if (UpdatingGolden()) {
    fs::create_directories(expectedPath.parent_path());
    WriteFile(expectedPath, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(expectedPath)) << "no expected file " << expectedPath
                                        << " (run with HOPWISE_UPDATE_GOLDEN=1 to create it)";
  const std::string expected = ReadFile(expectedPath);
  if (expected == actual) return;
  // Point at the first differing line.
  std::istringstream e(expected), a(actual);
  std::string el, al;
  int line = 1;
  while (true) {
    const bool moreE = static_cast<bool>(std::getline(e, el));
    const bool moreA = static_cast<bool>(std::getline(a, al));
    if (!moreE && !moreA) break;
    if (el != al || moreE != moreA) {
      ADD_FAILURE() << expectedPath << " differs at line " << line << "\n expected: [" << (moreE ? el : "<end>")
                    << "]\n   actual: [" << (moreA ? al : "<end>") << "]";
      return;
    }
    ++line;
  }
  ADD_FAILURE() << expectedPath << " differs (line ends)";
}

class Sessions : public ::testing::TestWithParam<std::string> {};

// The sessions are the contract with the operator: a missing or emptied folder must not pass as zero sessions.
TEST(GoldenSessions, FolderHoldsTheSessions) {
  ASSERT_TRUE(fs::is_directory(kSessionsDir)) << kSessionsDir;
  EXPECT_FALSE(SessionNames().empty()) << "no session with answers.txt in " << kSessionsDir;
  for (const std::string& name : SessionNames()) {
    EXPECT_TRUE(fs::exists(kSessionsDir / name / "expected" / "transcript.txt")) << name;
  }
}

TEST_P(Sessions, MatchesTheExpectedTranscriptAndFiles) {
  const fs::path session = kSessionsDir / GetParam();
  // A short folder name, so that a path the program shows fits on its screen line and reads back as <WORKDIR>.
  const fs::path work =
      fs::temp_directory_path() / ("hw" + std::to_string(std::hash<std::string>{}(GetParam()) % 100000));
  fs::remove_all(work);
  fs::create_directories(work);
  if (fs::exists(session / "given")) {
    for (const auto& entry : fs::directory_iterator(session / "given")) {
      fs::copy_file(entry.path(), work / entry.path().filename());
    }
  }
  std::map<std::string, std::string> environment{
      {"HOPWISE_DATE", "2026-12-22"}, {"TMPDIR", work.string()}, {"TERM", "dumb"}};
  if (fs::exists(session / "env")) {
    std::istringstream lines(ReadFile(session / "env"));
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) environment[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  const ProcessResult result = RunProcess(HOPWISE_BINARY, {}, work, ReadFile(session / "answers.txt"), environment, 60);
  ASSERT_FALSE(result.timedOut) << "the session did not end";
  const std::string workText = work.string();
  Compare(session / "expected" / "status", std::to_string(result.exitStatus) + "\n");
  Compare(session / "expected" / "transcript.txt", ReplaceAll(result.out, workText, "<WORKDIR>"));
  Compare(session / "expected" / "stderr.txt", ReplaceAll(result.err, workText, "<WORKDIR>"));
  EXPECT_EQ(result.out.find("nan"), std::string::npos);
  EXPECT_EQ(result.out.find("inf"), std::string::npos);

  std::set<std::string> produced;
  for (const auto& entry : fs::directory_iterator(work)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename();
    produced.insert(name);
    Compare(session / "expected" / "files" / name, ReplaceAll(ReadFile(entry.path()), workText, "<WORKDIR>"));
  }
  const fs::path expectedFiles = session / "expected" / "files";
  if (UpdatingGolden()) {
    if (fs::exists(expectedFiles)) {
      for (const auto& entry : fs::directory_iterator(expectedFiles)) {
        if (!produced.count(entry.path().filename())) fs::remove(entry.path());
      }
    }
  } else if (fs::exists(expectedFiles)) {
    for (const auto& entry : fs::directory_iterator(expectedFiles)) {
      EXPECT_TRUE(produced.count(entry.path().filename())) << "missing file " << entry.path().filename();
    }
  }
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Golden, Sessions, ::testing::ValuesIn(SessionNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Sessions);

}  // namespace
}  // namespace hopwise
