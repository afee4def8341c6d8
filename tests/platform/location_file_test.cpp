// The location file as it lives on a real file system: links, permissions, things that are not files, and
// records that name no place on the Earth.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/failure.h"
#include "platform/location_file.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// Each number has a place for its sign in front, a space or a minus, and a space behind. That is
// why 1 and 2 stand two spaces apart and -33.9 follows the closing quote directly.
constexpr const char* kOldRecord = "\"Old\" 1  2 \r\n";
const StoredLocation kNew{"New", -33.9f, -151.2f};
constexpr const char* kNewRecord = "\"New\"-33.9 -151.2 \r\n";

// Each test starts in a fresh folder holding just the empty "elsewhere"; file_ is a path at first,
// with nothing behind it.
class LocationFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestFolder("hopwise_qth_");
    fs::create_directories(dir_ / "elsewhere");
    file_ = dir_ / "HOPWISE.QTH";
  }
  // remove_all deletes links without following them, so a link to /dev/null or to another folder
  // costs nothing outside dir_.
  void TearDown() override { fs::remove_all(dir_); }

  // Directory order is unspecified; a set makes the comparison independent of it.
  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(LocationFileTest, AStoreWritesNothingButItsOwnTemporaryFileAndTheFile) {
  // A link planted under the name a store might use for its temporary file leads to a file of someone else's.
  WriteFile(dir_ / "victim", "precious\n");
  fs::create_symlink(dir_ / "victim", dir_ / "HOPWISE.QTH.tmp");
  // The first store creates the file and the later two replace it; a leftover temporary file from
  // any of them would show in the list of names below.
  for (int store = 0; store < 3; ++store) WriteLocationFile(file_, kNew);
  EXPECT_EQ(ReadFile(dir_ / "victim"), "precious\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "HOPWISE.QTH.tmp"));
  EXPECT_EQ(ReadFile(file_), kNewRecord);
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"HOPWISE.QTH", "HOPWISE.QTH.tmp", "elsewhere", "victim"}));
}

TEST_F(LocationFileTest, ALinkedFileIsUpdatedWhereItLivesAndKeepsItsPermissions) {
  struct Case {
    const char* what;
    // Empty means no link at all. A relative target is resolved from the folder that holds the
    // link.
    fs::path linkTarget;  // as written in the link
    bool targetExists;
  };
  const Case cases[] = {
      {"plain file", "", true},
      {"relative link", "elsewhere/real.qth", true},
      {"absolute link", dir_ / "elsewhere" / "real.qth", true},
      {"dangling link", "elsewhere/real.qth", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a link leaves its target, so the target needs a removal of its own. Removing a
    // missing path is no error.
    fs::remove(file_);
    fs::remove(dir_ / "elsewhere" / "real.qth");
    const fs::path real = c.linkTarget.empty() ? file_ : dir_ / "elsewhere" / "real.qth";
    if (!c.linkTarget.empty()) fs::create_symlink(c.linkTarget, file_);
    if (c.targetExists) {
      WriteFile(real, kOldRecord);
      // The mode is set before the store, so a replacement file made with default permissions
      // would be noticed. The dangling link has no earlier mode to keep.
      ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    }
    WriteLocationFile(file_, kNew);
    EXPECT_EQ(fs::is_symlink(file_), !c.linkTarget.empty());
    EXPECT_EQ(ReadFile(real), kNewRecord);
    struct stat status {};
    ASSERT_EQ(::stat(real.c_str(), &status), 0);
    if (c.targetExists) {
      EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
    // One name means the target alone, with no temporary file left beside it.
    EXPECT_EQ(Names(dir_ / "elsewhere").size(), c.linkTarget.empty() ? 0u : 1u);
  }
}

TEST_F(LocationFileTest, AStoreOverSomethingThatIsNotAFileFailsAndLeavesIt) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir_ / "folder");
  const fs::path things[] = {dir_ / "fifo", dir_ / "folder", "/dev/null"};
  for (const fs::path& thing : things) {
    SCOPED_TRACE(thing);
    fs::remove(file_);
    fs::create_symlink(thing, file_);
    try {
      WriteLocationFile(file_, kNew);
      // This failure is not fatal, so the link is still checked and the remaining things are still
      // tried.
      ADD_FAILURE() << "stored";
    } catch (const ProgramFailure& failure) {
      EXPECT_EQ(failure.Code(), 75);
      EXPECT_EQ(failure.Step(), 1470);
    }
    EXPECT_TRUE(fs::is_symlink(file_));
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(LocationFileTest, ARecordThatNamesNoPlaceOnEarthIsDamaged) {
  struct Case {
    const char* line;
    bool place;
  };
  // The limits 90 and 180 themselves are accepted. A longitude of -360 is refused, not wrapped
  // round to 0.
  const Case cases[] = {
      {"\"Pole\" 90 -180\r\n", true},      {"\"Pole\" -90 180\r\n", true},       {"\"Far north\" 90.01 0\r\n", false},
      {"\"Far south\" -91 0\r\n", false},  {"\"Far west\" 0 180.01\r\n", false}, {"\"Far east\" 0 -360\r\n", false},
      {"\"Huge\" 1E+30 1E+30\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile(file_, c.line);
    try {
      (void)ReadLocationFile(file_);
      // Reached only when nothing was thrown, so together with the handler it checks both
      // directions: good records must load and bad ones must fail.
      EXPECT_TRUE(c.place);
    } catch (const ProgramFailure& failure) {
      EXPECT_FALSE(c.place);
      EXPECT_EQ(failure.Code(), 62);
      EXPECT_STREQ(failure.what(), "HOPWISE.QTH holds no transmitter location");
    }
  }
}

}  // namespace
}  // namespace hopwise
