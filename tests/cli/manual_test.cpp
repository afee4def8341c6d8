// The manual page renders with man without a warning and documents every option of every subcommand; the bash
// completion, loaded by bash, completes the subcommands, their options and the values those take.
#include "cli/manual.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "answers/options.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::RunProcess;

class ManualTest : public ::testing::Test {
 protected:
  void SetUp() override { work_ = testing::FreshFolder("hopwise_manual"); }
  void TearDown() override { fs::remove_all(work_); }
  fs::path work_;
};

TEST_F(ManualTest, ManualPageRendersWithoutWarningsAndHasEveryOption) {
  if (::access("/usr/bin/man", X_OK) != 0) GTEST_SKIP() << "man is not installed (Debian package man-db)";
  testing::WriteFile(work_ / "hopwise.1", cli::ManualPage("1.0.0"));
  const ProcessResult man = RunProcess("/usr/bin/man", {"--warnings", "-E", "UTF-8", "-l", "hopwise.1"}, work_, "",
                                       {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}});
  ASSERT_EQ(man.exitStatus, 0) << man.err;
  EXPECT_EQ(man.err, "");
  // man hyphenates and may break lines; the option names themselves are whole words.
  for (const answers::SubcommandRule& subcommand : answers::SubcommandRules()) {
    SCOPED_TRACE(std::string(subcommand.name));
    EXPECT_NE(man.out.find("hopwise " + std::string(subcommand.name)), std::string::npos);
    for (const std::string_view option : subcommand.options) {
      EXPECT_NE(man.out.find("--" + std::string(option)), std::string::npos) << option;
    }
  }
  EXPECT_NE(man.out.find("STATION FILE"), std::string::npos);
}

TEST_F(ManualTest, BashCompletesSubcommandsOptionsAndValues) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  testing::WriteFile(work_ / "hopwise.bash", cli::BashCompletion());
  struct Case {
    const char* words;  // the words typed so far, the last one being completed
    const char* completions;
  };
  const Case cases[] = {
      {"hopwise ba", "bands"},
      {"hopwise s", "sun spots station serve"},
      {"hopwise spots hop", "hopwise.bash"},  // its spot log, a file
      {"hopwise spots log.csv --sv", "--svg"},
      {"hopwise predict --ba", "--band"},
      {"hopwise predict --band 1", "160m 17m 15m 12m 10m"},
      {"hopwise bands --format j", "json"},
      {"hopwise map --pro", "--projection"},
      {"hopwise sun --fr", ""},  // sun has no --from
      {"hopwise serve --b", "--bind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const std::string script = "source ./hopwise.bash && complete -p hopwise >/dev/null && COMP_WORDS=(" +
                               std::string(c.words) + (std::string(c.words).back() == ' ' ? "''" : "") +
                               ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _hopwise; echo \"${COMPREPLY[*]}\"";
    const ProcessResult bash = RunProcess("/bin/bash", {"--norc", "-c", script}, work_, "", {});
    ASSERT_EQ(bash.exitStatus, 0) << bash.err;
    EXPECT_EQ(bash.out, std::string(c.completions) + "\n");
  }
}

}  // namespace
}  // namespace hopwise
