#pragma once
// Folders of a test's own in the temporary directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace hopwise::testing {

// The empty folder <temp>/<name>_<process id>, made anew: whatever an earlier run left there goes first. The
// process id keeps apart builds that run the same tests at the same time.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The fresh folder of the running test: <temp>/<prefix><test name>_<process id>.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  return FreshFolder(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace hopwise::testing
