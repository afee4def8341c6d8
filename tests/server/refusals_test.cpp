// One refusal, the same input and the same reason, from the command line, the web page and the library: a
// malformed number, place, date or band is read by the library's one input layer whichever front end it came to.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hopwise/inputs.h"
#include "server/web_api.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;

// One refused input with its expected answer. The refused text stands twice, last in given and
// again inside library, and nothing ties the two together: change both, or the front ends are
// tested on different inputs.
struct Case {
  std::string subcommand;
  std::vector<std::pair<std::string, std::string>> given;  // the other values, then the refused one last
  std::string field;
  std::string reason;
  std::function<void()> library;  // the library's reader given the refused text
};

// Each case goes through three routes: the reader called directly, the program run as a process,
// and the web answer built in this process. Field and reason are compared whole, so rewording a
// message in the input layer means changing it here as well.
TEST(Refusals, AreTheSameFromTheCommandLineTheServerAndTheLibrary) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs path{{"tx", "48.4,123.3"}, {"rx", "51.5,0.1"}};
  // Puts the further options after the two valid places, which keeps the refused one last, where
  // the trace message looks for it.
  const auto with = [&](Pairs more) {
    Pairs all = path;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Some values are well-formed numbers that break a later rule: 2.5 is not a whole hour, and a
  // step of 7 does not divide 180. Others cannot be read as a number at all, which gives a
  // different reason.
  const std::vector<Case> cases = {
      // The dialogue writes 1D1 for 10; the commands never took it, and the map no longer does either.
      {"map",
       {{"tx", "48.4,123.3"}, {"band", "20m"}, {"hour", "1D1"}},
       "hour",
       "'1D1' is not a number",
       [] { (void)api::ReadWholeHour("hour", "1D1"); }},
      {"bands", with({{"from", "1D1"}}), "from", "'1D1' is not a number",
       [] { (void)api::ReadWholeHour("from", "1D1"); }},
      {"bands", with({{"to", "2.5"}}), "to", "the hours are whole UTC hours 0..23",
       [] { (void)api::ReadWholeHour("to", "2.5"); }},
      {"muf", with({{"ssn", "1e39"}}), "ssn", "'1e39' is out of range (0..1000)",
       [] { (void)api::ReadFigure("ssn", "1e39", api::kSunspotNumberRange); }},
      {"muf", with({{"flux", "nan"}}), "flux", "'nan' is not a number", [] { (void)api::ReadFlux("flux", "nan"); }},
      {"predict", with({{"freq", "0"}}), "freq", "'0' is out of range (above 0, at most 1000 MHz)",
       [] { (void)api::ReadFigure("freq", "0", api::kFrequencyRange); }},
      {"muf",
       {{"rx", "51.5,0.1"}, {"tx", "JO0"}},
       "tx",
       "'JO0' is not a locator: 2, 4, 6 or 8 characters",
       [] { (void)api::ReadPlace("tx", "JO0", "TRANSMITTER"); }},
      {"muf",
       {{"tx", "48.4,123.3"}, {"rx", "91N,0E"}},
       "rx",
       "the latitude must be within 90 degrees",
       [] { (void)api::ReadPlace("rx", "91N,0E", "RECEIVER"); }},
      {"muf",
       {{"tx", "48.4,123.3"}, {"rx", "51.5"}},
       "rx",
       "expected a locator or LAT,LON[,NAME], got '51.5'",
       [] { (void)api::ReadPlace("rx", "51.5", "RECEIVER"); }},
      {"sun", with({{"date", "2026-02-30"}}), "date", "'2026-02-30' is not a date YYYY-MM-DD from 1950 on",
       [] { (void)api::ReadDate("date", "2026-02-30"); }},
      {"predict", with({{"band", "21m"}}), "band",
       "'21m' is not a band (160m, 80m, 60m, 40m, 30m, 20m, 17m, 15m, 12m or 10m)",
       [] { (void)api::ReadBand("band", "21m"); }},
      {"map",
       {{"tx", "48.4,123.3"}, {"band", "20m"}, {"step", "7"}},
       "step",
       "the grid step must divide 180 degrees and be at least 0.25 (e.g. 0.5, 1, 2, 5)",
       [] { (void)api::ReadGridStep("step", "7"); }},
  };
  answers::CommandEnvironment environment;
  environment.today = api::Date{2026, 12, 22};
  const fs::path work = testing::FreshFolder("hopwise_refusals");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subcommand + " " + c.given.back().first + "=" + c.given.back().second);
    try {
      c.library();
      // Reached only when the reader returns normally. Just InvalidInput is caught here; an
      // exception of another type leaves the test body and fails the test.
      ADD_FAILURE() << "the library took it";
    } catch (const api::InvalidInput& error) {
      EXPECT_EQ(error.Field(), c.field);
      EXPECT_EQ(error.Reason(), c.reason);
    }

    // Name and value become separate words, as in map --tx 48.4,123.3 --band 20m --hour 1D1.
    // Standard error must then be exactly "hopwise map: option --hour: '1D1' is not a number" and
    // a line end.
    std::vector<std::string> words{c.subcommand};
    for (const auto& [name, value] : c.given) words.insert(words.end(), {"--" + name, value});
    const testing::ProcessResult run = testing::RunProcess(HOPWISE_BINARY, words, work, "", {});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "hopwise " + c.subcommand + ": option --" + c.field + ": " + c.reason + "\n");

    // The pairs are handed over already split, so no socket and no parsing of a query string takes
    // part. The field and the reason come back as separate JSON members, without the command
    // line's prefix.
    const web::Answer answer = web::AnswerRequest("/api/" + c.subcommand, c.given, environment);
    EXPECT_EQ(answer.status, 400);
    const nlohmann::json body = nlohmann::json::parse(answer.body);
    EXPECT_EQ(body["error"]["parameter"], c.field);
    EXPECT_EQ(body["error"]["reason"], c.reason);
  }
  fs::remove_all(work);
}

}  // namespace
}  // namespace hopwise
