// The spot log's JSON answer written in pieces, a group at a time, is the whole document's text byte for byte:
// for logs of each format, one with no path-hour, and names that are not UTF-8 or hold quotes and line ends.
#include "answers/spots_answer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace {

namespace answers = hopwise::answers;
namespace spots = hopwise::spots;

const std::filesystem::path kFixtures = std::filesystem::path(HOPWISE_SOURCE_DIR) / "tests/spots/fixtures";

TEST(SpotsAnswer, TheJsonWrittenInPiecesIsTheDocumentsText) {
  struct Case {
    std::string name;
    std::string log;
  };
  std::vector<Case> cases;
  for (const char* fixture : {"wspr_archive.csv", "wspr_query.tsv", "psk_export.csv", "hand_log.csv"}) {
    cases.push_back({fixture, hopwise::testing::ReadFile(kFixtures / fixture)});
  }
  cases.push_back({"none.csv", "time,txgrid,rxgrid,freq,snr\n2024-05-01 12:00,IO91,IO91,14.097,-3\n"});
  cases.push_back({"odd \"name\"\n\xff.csv",
                   "time,txgrid,rxgrid,freq,snr,call,reporter\n"
                   "2024-05-01 12:00,IO91,FN31,14.097,-3,G4\xfe\xff,K1\"\n\\x\n"
                   "2024-05-01 12:00,IO91,QF56,14.097,+9,G4\x7f,\xc3\xa9t\xc3\xa9\n"});
  spots::ScoringSettings settings;
  settings.solar = hopwise::api::SolarActivity::FromSunspotNumber(100.0f);
  settings.threadCount = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers::SpotsAnswer answer{c.name, settings.solar, spots::ScoreSpotLog(std::string_view(c.log), c.name, settings)};
    std::vector<std::string> pieces;
    answers::WriteJson(answer, [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string text;
    for (const std::string& piece : pieces) text += piece;
    EXPECT_EQ(text, answers::JsonText(answers::JsonOf(answer)));
    EXPECT_EQ(pieces.size(), answer.score.groups.size() + 1) << "a piece per group, and the summary's";
    EXPECT_EQ(answers::Write(answer, answers::Format::kJson), text);
  }
}

}  // namespace
