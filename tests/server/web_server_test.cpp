// The web server through a real HTTP client on a free loopback port: every answer equals the one-shot command's
// for the same options, every bad parameter is refused with its name, and neither load, a client that goes away
// nor a killed server loses anything or leaves anything behind.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "answers/options.h"
#include "server/page_files.h"
#include "server/serving.h"
#include "server/web_api.h"
#include "server/web_server.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::Folder;
using testing::GetRequest;
using testing::RawAnswer;
using testing::RawConnection;
using testing::ReadAnswer;
using testing::ReadFile;
using testing::RestOf;
using testing::RunProcess;
using testing::ServeProcess;
using testing::Serving;
using testing::StartServe;
using testing::TakeAnswer;
using testing::TestEnvironment;

// A server on a free loopback port, serving on its own thread for the life of the fixture.
class WebServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<web::WebServer>(TestEnvironment);
    ASSERT_TRUE(server_->Bind("127.0.0.1", 0));
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    // The listening socket is open once Bind returns; wait only for the accepting loop.
    for (int i = 0; i < 200 && !client_->Get("/"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void TearDown() override {
    server_->Stop();
    thread_.join();
  }

  httplib::Result Get(const std::string& target) { return client_->Get(target.c_str()); }

  std::unique_ptr<web::WebServer> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

struct Case {
  std::string target;                   // the request
  std::vector<std::string> command;     // the same question on the command line
};

const std::string kQuery = "tx=48.4,123.3,Victoria&rx=51.5N,0.1W,London&date=1990-06-21";
const std::vector<std::string> kOptions = {"--tx", "48.4,123.3,Victoria", "--rx", "51.5N,0.1W,London", "--date",
                                           "1990-06-21"};

std::vector<std::string> With(std::vector<std::string> command, const std::vector<std::string>& tail) {
  command.insert(command.end(), kOptions.begin(), kOptions.end());
  command.insert(command.end(), tail.begin(), tail.end());
  return command;
}

TEST_F(WebServerTest, AnswersEqualTheOneShotCommandsJson) {
  std::vector<Case> cases = {
      {"/api/sun?" + kQuery, With({"sun"}, {})},
      {"/api/muf?" + kQuery + "&ssn=105", With({"muf"}, {"--ssn", "105"})},
      {"/api/hops?" + kQuery + "&time=18&hops=3", With({"hops"}, {"--time", "18", "--hops", "3"})},
      {"/api/predict?" + kQuery + "&freq=14.2&from=10&to=20&all-modes=true&long=1",
       With({"predict"}, {"--freq", "14.2", "--from", "10", "--to", "20", "--all-modes", "--long"})},
      {"/api/predict?" + kQuery + "&freq=14.2&long=false", With({"predict"}, {"--freq", "14.2"})},
      {"/api/bands?" + kQuery + "&flux=120&power=0.1&from=6&to=9",
       With({"bands"}, {"--flux", "120", "--power", "0.1", "--from", "6", "--to", "9"})},
      {"/api/bands?rx=51.5N%2C0.1W%2CLondon%20Town&tx=48.4,123.3&date=1990-06-21",
       {"bands", "--rx", "51.5N,0.1W,London Town", "--tx", "48.4,123.3", "--date", "1990-06-21"}},
      {"/api/predict?" + kQuery + "&freq=14.2&mode=ft8&noise=rural",
       With({"predict"}, {"--freq", "14.2", "--mode", "ft8", "--noise", "rural"})},
      {"/api/bands?" + kQuery + "&from=6&to=9&mode=ssb&required-snr=6",
       With({"bands"}, {"--from", "6", "--to", "9", "--mode", "ssb", "--required-snr", "6"})},
      {"/api/plan?" + kQuery + "&from=20&ssn=80", With({"plan"}, {"--from", "20", "--ssn", "80"})},
      {"/api/plan?" + kQuery + "&mode=ft8&noise=rural&power=0.1",
       With({"plan"}, {"--mode", "ft8", "--noise", "rural", "--power", "0.1"})},
  };
  if (web::IsAnswerPath("/api/map")) {
    cases.push_back({"/api/map?tx=48.4,123.3,Victoria&date=1990-06-21&band=20m&hour=18&step=5&power=0.1",
                     {"map", "--tx", "48.4,123.3,Victoria", "--date", "1990-06-21", "--band", "20m", "--hour", "18",
                      "--step", "5", "--power", "0.1"}});
  }
  Folder work("json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<std::string> command = c.command;
    command.insert(command.end(), {"--format", "json"});
    const testing::ProcessResult expected = RunProcess(HOPWISE_BINARY, command, work.path(), "", {});
    ASSERT_EQ(expected.exitStatus, 0) << expected.err;
    // As a browser asks: the answers come uncompressed (compressing a map took seconds).
    const httplib::Result answer = client_->Get(c.target.c_str(), httplib::Headers{{"Accept-Encoding", "gzip, br"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(answer->has_header("Content-Encoding"));
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer->body, expected.out);
  }
}

TEST_F(WebServerTest, ChartsEqualTheOneShotCommandsSvg) {
  std::vector<Case> cases = {
      {"/chart/bands.svg?" + kQuery + "&ssn=150&from=18&to=2", With({"bands"}, {"--ssn", "150", "--from", "18", "--to", "2"})},
      {"/chart/muf.svg?" + kQuery + "&long=1", With({"muf"}, {"--long"})},
      {"/chart/plan.svg?" + kQuery + "&from=18&mode=cw", With({"plan"}, {"--from", "18", "--mode", "cw"})},
  };
  if (web::IsAnswerPath("/chart/map.svg")) {
    cases.push_back({"/chart/map.svg?tx=JO01,London&date=2026-12-24&flux=180&freq=21.2&hour=6&long=1&show=signal",
                     {"map", "--tx", "JO01,London", "--date", "2026-12-24", "--flux", "180", "--freq", "21.2", "--hour", "6",
                      "--long", "--show", "signal"}});
    // As the page asks for its map: with the receiver, so that its mark and the path to it are drawn.
    cases.push_back(
        {"/chart/map.svg?rx=FN31pr%2CBoston&tx=JO01&date=2026-12-24&band=20m&hour=18&mode=ft8&show=readable",
         {"map", "--rx", "FN31pr,Boston", "--tx", "JO01", "--date", "2026-12-24", "--band", "20m", "--hour", "18",
          "--mode", "ft8", "--show", "readable"}});
  }
  Folder work("svg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<std::string> command = c.command;
    command.insert(command.end(), {"--svg", "chart.svg", "--format", "csv"});
    const testing::ProcessResult expected = RunProcess(HOPWISE_BINARY, command, work.path(), "", {});
    ASSERT_EQ(expected.exitStatus, 0) << expected.err;
    const httplib::Result answer = Get(c.target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "image/svg+xml; charset=utf-8");
    EXPECT_EQ(answer->body, ReadFile(work.path() / "chart.svg"));
  }
}

// The server's charts of today (the band chart, the MUF chart and the map) mark the current hour by the clock of its
// surroundings, as the command line does by HOPWISE_NOW; a chart of another day marks none. (The server used to mark no
// hour at all.)
TEST(WebApi, ChartsOfTodayMarkTheCurrentHourAsTheCommandLineDoes) {
  answers::CommandEnvironment environment = TestEnvironment();
  environment.today = api::Date{2026, 12, 21};
  environment.now = answers::CurrentTime{api::Date{2026, 12, 21}, 17, 20};
  const std::map<std::string, std::string> clock{{"HOPWISE_NOW", "2026-12-21T17:20"}, {"HOPWISE_DATE", ""}};
  struct NowCase {
    std::string path;
    web::QueryParameters query;
    std::vector<std::string> command;
    std::string mark;  // what marks the hour in the picture, or empty for none
  };
  const std::vector<NowCase> cases{
      {"/chart/bands.svg", {{"tx", "JO01"}, {"rx", "FN31pr"}}, {"bands", "--tx", "JO01", "--rx", "FN31pr"}, ">NOW<"},
      {"/chart/muf.svg", {{"tx", "JO01"}, {"rx", "FN31pr"}}, {"muf", "--tx", "JO01", "--rx", "FN31pr"}, ">NOW<"},
      {"/chart/map.svg",
       {{"tx", "JO01"}, {"freq", "14.2"}, {"step", "10"}},
       {"map", "--tx", "JO01", "--freq", "14.2", "--step", "10"},
       "17 UTC (NOW)"},
      {"/chart/map.svg",
       {{"tx", "JO01"}, {"freq", "14.2"}, {"step", "10"}, {"date", "2026-12-24"}},
       {"map", "--tx", "JO01", "--freq", "14.2", "--step", "10", "--date", "2026-12-24"},
       ""},
  };
  Folder work("now");
  for (const NowCase& c : cases) {
    SCOPED_TRACE(c.path + " " + c.command.back());
    std::vector<std::string> command = c.command;
    command.insert(command.end(), {"--svg", "chart.svg", "--format", "csv"});
    const testing::ProcessResult expected = RunProcess(HOPWISE_BINARY, command, work.path(), "", clock);
    ASSERT_EQ(expected.exitStatus, 0) << expected.err;
    const web::Answer answer = web::AnswerRequest(c.path, c.query, environment);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body, ReadFile(work.path() / "chart.svg"));
    if (c.mark.empty()) {
      EXPECT_EQ(answer.body.find("NOW"), std::string::npos);
      EXPECT_NE(answer.body.find("17 UTC,"), std::string::npos);  // the hour mapped is still the current one
    } else {
      EXPECT_NE(answer.body.find(c.mark), std::string::npos);
    }
  }
}

TEST_F(WebServerTest, BadParametersAreRefusedWithTheirName) {
  const std::string longName(200, 'x');
  std::string many = "/api/sun?" + kQuery;
  for (int i = 0; i < 30; ++i) many += "&p" + std::to_string(i) + "=1";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"/api/bands?" + kQuery + "&ssn=abc", "ssn"},
      {"/api/bands?" + kQuery + "&ssn=5000", "ssn"},
      {"/api/bands?" + kQuery + "&ssn=100&flux=100", "ssn"},
      {"/api/muf?tx=48.4,123.3&rx=51.5,0.1&date=2026-02-30", "date"},
      {"/api/muf?tx=48.4,123.3&rx=95,0.1", "rx"},
      {"/api/muf?tx=48.4,123.3", "rx"},
      {"/api/muf?rx=48.4,123.3", "tx"},
      {"/api/predict?" + kQuery, "freq"},
      {"/api/predict?" + kQuery + "&freq=14&method=zone", "method"},
      {"/api/hops?" + kQuery + "&time=30", "time"},
      {"/api/bands?" + kQuery + "&from=7.5", "from"},
      {"/api/bands?" + kQuery + "&tx-antenna=yagi", "tx-antenna"},
      {"/api/bands?" + kQuery + "&freq=14", "freq"},       // an option of another command
      {"/api/bands?" + kQuery + "&colour=1", "colour"},    // no option at all
      {"/api/bands?" + kQuery + "&format=csv", "format"},  // the server decides the form
      {"/api/bands?" + kQuery + "&output=/tmp/x", "output"},
      {"/api/bands?" + kQuery + "&svg=/tmp/x.svg", "svg"},
      {"/api/bands?" + kQuery + "&help=1", "help"},
      {"/api/bands?" + kQuery + "&long=maybe", "long"},
      {"/api/bands?" + kQuery + "&ssn=1&ssn=2", "ssn"},
      {"/api/bands?" + kQuery + "&rx=1,2", "rx"},
      {"/api/sun?" + kQuery + "&" + longName + "=1", std::string(32, 'x')},
      {"/api/sun?tx=48.4,123.3&rx=51.5,0.1," + std::string(200, 'N'), "rx"},
      {"/api/sun?" + kQuery + "&Date=2020-01-01", "Date"},
      {"/api/sun?" + kQuery + "&-=1", "-"},  // once reported as help and h
      {"/api/sun?" + kQuery + "&-h=1", "-h"},
      {"/api/predict?" + kQuery + "&freq=14.2&mode=ft9", "mode"},
      {"/api/bands?" + kQuery + "&mode=ft8&noise=loud", "noise"},
      {"/api/bands?" + kQuery + "&required-snr=61", "required-snr"},
      {"/api/plan?tx=48.4,123.3&date=1990-06-21", "rx"},  // no station file, so no receivers to plan
      {"/api/plan?" + kQuery + "&from=7.5", "from"},
      {"/api/plan?" + kQuery + "&to=9", "to"},
      {"/chart/plan.svg?" + kQuery + "&svg=plan.svg", "svg"},
      {"/api/place?rx=95,0.1", "rx"},
      {"/api/place?tx=JO0", "tx"},
      {"/api/place?rx=", "rx"},
      {"/api/place?rx=" + std::string(200, 'N'), "rx"},
      {"/api/place?rx=JO01&tx=JO02", "tx"},  // one place at a time
      {"/api/place?place=JO01", "place"},
      {"/api/place?rx=JO01&format=csv", "format"},
      {"/api/limits?date=2026-12-24", "date"},
      {"/api/station?" + longName + "=1", std::string(32, 'x')},
  };
  if (web::IsAnswerPath("/api/map")) {
    const std::string map = "/api/map?tx=48.4,123.3&date=1990-06-21&band=20m";
    cases.insert(cases.end(), {{map + "&from=0&to=23", "from"},  // one hour per request
                               {map + "&to=23", "to"},
                               {map + "&hour=24", "hour"},
                               {map + "&step=0.1", "step"},
                               {map + "&step=7", "step"},
                               {"/api/map?tx=48.4,123.3&band=21m&hour=1", "band"},
                               {map + "&hour=1&show=colour", "show"},
                               {"/chart/map.svg?tx=48.4,123.3&band=20m&hour=1&projection=mercator", "projection"},
                               {"/chart/map.svg?tx=48.4,123.3&band=20m&hour=1&svg=map-%02d.svg", "svg"}});
  }
  for (const auto& [target, parameter] : cases) {
    SCOPED_TRACE(target.substr(0, 120));
    const httplib::Result answer = Get(target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8");
    const nlohmann::json body = nlohmann::json::parse(answer->body);
    EXPECT_EQ(body["error"]["parameter"], parameter);
    EXPECT_FALSE(body["error"]["reason"].get<std::string>().empty());
  }
  const httplib::Result tooMany = Get(many);
  ASSERT_TRUE(tooMany);
  EXPECT_EQ(tooMany->status, 400);
  EXPECT_TRUE(nlohmann::json::parse(tooMany->body)["error"]["parameter"].is_null());
}

// How the page shows a place typed, and what it checks and offers: the library's reading and note, and the
// library's bounds, bands and modes, never copies of them.
TEST_F(WebServerTest, ThePagesOwnQuestionsAreAnsweredByTheLibrary) {
  struct Reading {
    std::string query;
    std::string readout;
    bool note;
  };
  const std::vector<Reading> readings = {
      {"rx=40.7,-74.0", "40.70N 74.00E (MN70aq)", true},  // signed degrees: west positive, so noted
      {"rx=40.7N,74.0W", "40.70N 74.00W (FN30aq)", false},
      {"tx=JO01", "51.50N 1.00E (JO01mm)", false},
      {"tx=48.4,123.3,Victoria", "48.40N 123.30W (CN88ij)", true},
      {"rx=33.9S%2C151.2E%2CSydney", "33.90S 151.20E (QF56oc)", false},
  };
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.query);
    const httplib::Result answer = Get("/api/place?" + r.query);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const nlohmann::json body = nlohmann::json::parse(answer->body);
    EXPECT_EQ(body["readout"], r.readout);
    EXPECT_EQ(body["note"].is_string(), r.note);
    // The place is the one every answer reads from the same text.
    const std::string field = r.query.substr(0, 2);
    const std::string other = field == "rx" ? "tx=IO91" : "rx=FN31";
    const httplib::Result sun = Get("/api/sun?" + r.query + "&" + other + "&date=1990-06-21");
    ASSERT_TRUE(sun);
    EXPECT_EQ(body["place"], nlohmann::json::parse(sun->body)["inputs"][field == "rx" ? "receiver" : "transmitter"]);
  }

  const httplib::Result answer = Get("/api/limits");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200);
  const nlohmann::json limits = nlohmann::json::parse(answer->body);
  EXPECT_EQ(limits["dates"], nlohmann::json::parse(R"({"earliest": "1950-01-01", "latest": "9999-12-31"})"));
  EXPECT_EQ(limits["sunspotNumber"], nlohmann::json::parse(R"({"least": 0.0, "most": 1000.0})"));
  EXPECT_EQ(limits["fluxSfu"]["default"], 150.0);
  EXPECT_EQ(limits["powerKw"], nlohmann::json::parse(R"({"most": 10000.0, "default": 1.0})"));
  EXPECT_EQ(limits["bands"].size(), api::kBandCount);
  EXPECT_EQ(limits["bands"][5], nlohmann::json::parse(R"({"name": "20M", "frequencyMhz": 14.2})"));
  EXPECT_EQ(limits["modes"][1], nlohmann::json::parse(R"({"name": "ft8", "requiredSnrDb": -21.0})"));
  EXPECT_EQ(limits["defaultNoise"], "residential");
  EXPECT_EQ(limits["referenceBandwidthHz"], 2500.0);
  // Every mode, noise environment and band the page offers is one the answers take.
  for (const auto& mode : limits["modes"]) {
    for (const auto& noise : limits["noise"]) {
      const std::string target = "/api/bands?" + kQuery + "&from=12&to=12&mode=" + mode["name"].get<std::string>() +
                                 "&noise=" + noise.get<std::string>();
      const httplib::Result bands = Get(target);
      ASSERT_TRUE(bands);
      EXPECT_EQ(bands->status, 200) << target;
    }
  }
}

TEST_F(WebServerTest, OnlyThePagesOwnFilesAndAnswersAreServed) {
  for (const std::string target : {"/nope", "/api/nope", "/api/", "/chart/nope.svg", "/chart/bands.png",
                                   "/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/etc/passwd", "/index.html/",
                                   "/CMakeLists.txt", "/api/bands.svg"}) {
    SCOPED_TRACE(target);
    const httplib::Result answer = Get(target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_TRUE(nlohmann::json::parse(answer->body)["error"].contains("reason"));
  }
  const httplib::Result page = Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<html"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"), std::string::npos);

  // The page's own files, each served with its type, and none reaching beyond this server.
  for (const web::PageFile& file : web::PageFiles()) {
    SCOPED_TRACE(std::string(file.path));
    const httplib::Result served = Get(std::string(file.path));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, file.contents);
    EXPECT_EQ(served->get_header_value("Content-Type"), web::MediaTypeOf(file.path));
    std::string text(file.contents);
    for (std::size_t at = 0; (at = text.find("http://www.w3.org/2000/svg")) != std::string::npos;) text.erase(at, 26);
    EXPECT_EQ(text.find("http://"), std::string::npos);
    EXPECT_EQ(text.find("https://"), std::string::npos);
    EXPECT_EQ(text.find("//cdn"), std::string::npos);
  }
  EXPECT_GE(web::PageFiles().size(), 3u);

  const httplib::Result post = client_->Post("/api/sun", "x", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  // A name that resolves to this machine but is not its own (a page elsewhere rebinding its name) gets nothing.
  const httplib::Result foreign = client_->Get("/api/sun", httplib::Headers{{"Host", "example.com"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  const httplib::Result local = client_->Get(("/api/sun?" + kQuery).c_str(), httplib::Headers{{"Host", "localhost:8573"}});
  ASSERT_TRUE(local);
  EXPECT_EQ(local->status, 200);
}

// Several clients at once, a few hundred requests: every one answered in full, each equal to the answer alone.
// Prints the median and 99th-percentile latency of each answer (a record, not a bound: speed is measured in the
// benchmarks).
TEST_F(WebServerTest, ConcurrentLoadIsAnsweredInFull) {
  std::vector<std::string> targets = {"/api/bands?" + kQuery + "&ssn=120", "/api/sun?" + kQuery};
  if (web::IsAnswerPath("/api/map")) {
    targets.push_back("/api/map?tx=48.4,123.3,Victoria&date=1990-06-21&band=20m&hour=18&step=5");
  }
  std::vector<std::string> expected;
  for (const std::string& target : targets) {
    const httplib::Result answer = Get(target);
    ASSERT_TRUE(answer && answer->status == 200) << target << " " << httplib::to_string(answer.error()) << " " << (answer ? answer->status : 0);
    expected.push_back(answer->body);
  }
  constexpr int kClients = 8;
  constexpr int kRequestsEach = 40;
  // Per client, per target: the latencies of the answers that came back whole and right.
  std::vector<std::vector<std::vector<double>>> latencies(kClients, std::vector<std::vector<double>>(targets.size()));
  std::vector<int> failures(kClients, 0);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server_->Port());
      client.set_read_timeout(60, 0);
      for (int i = 0; i < kRequestsEach; ++i) {
        const std::size_t which = static_cast<std::size_t>(i + c) % targets.size();
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result answer = client.Get(targets[which].c_str());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (!answer || answer->status != 200 || answer->body != expected[which]) {
          ++failures[static_cast<std::size_t>(c)];
        } else {
          latencies[static_cast<std::size_t>(c)][which].push_back(took.count());
        }
      }
    });
  }
  for (std::thread& client : clients) client.join();
  for (int c = 0; c < kClients; ++c) EXPECT_EQ(failures[static_cast<std::size_t>(c)], 0) << "client " << c;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    std::vector<double> all;
    for (const auto& each : latencies) all.insert(all.end(), each[t].begin(), each[t].end());
    ASSERT_FALSE(all.empty());
    std::sort(all.begin(), all.end());
    const std::string path = targets[t].substr(0, targets[t].find('?'));
    std::printf("%s under load (%d clients, %d requests in all): median %.1f ms, 99th percentile %.1f ms (%zu)\n",
                path.c_str(), kClients, kClients * kRequestsEach, all[all.size() / 2],
                all[std::min(all.size() - 1, all.size() * 99 / 100)], all.size());
  }
}

// Opens a connection, sends a request and closes it before the answer comes.
void AbandonRequest(int port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  ::close(fd);
}

TEST_F(WebServerTest, ABrowserThatGoesAwayMidRequestCostsNothing) {
  const std::string target = "/api/bands?" + kQuery + "&ssn=80";
  const std::string expected = Get(target)->body;
  for (int i = 0; i < 20; ++i) AbandonRequest(server_->Port(), target);
  // Half a request, never finished: the read timeout ends it without holding a worker for good.
  for (int i = 0; i < 3; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server_->Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    (void)::send(fd, "GET /api/sun?tx=1", 17, MSG_NOSIGNAL);
    ::close(fd);
  }
  const httplib::Result again = Get(target);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, expected);
}

// An answer that takes longer than the time limit is a 503, with the reason; the server goes on serving.
TEST(WebServerLimits, AnAnswerPastTheTimeLimitIs503) {
  web::ServerLimits limits;
  limits.answerMilliseconds = 1;
  web::WebServer server(TestEnvironment, limits);
  ASSERT_TRUE(server.Bind("127.0.0.1", 0));
  std::thread serving([&] { server.Run(); });
  httplib::Client client("127.0.0.1", server.Port());
  // A map of the world on a two-degree grid (over sixteen thousand one-hour predictions) takes far longer than a
  // millisecond whatever the machine.
  for (int i = 0; i < 3; ++i) {
    const httplib::Result slow =
        client.Get(("/api/map?tx=48.4,123.3,Victoria&date=1990-06-21&band=20m&hour=18&step=2&ssn=" +
                    std::to_string(90 + i))
                       .c_str());
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->status, 503);
    EXPECT_NE(nlohmann::json::parse(slow->body)["error"]["reason"].get<std::string>().find("longer than 1 ms"),
              std::string::npos);
  }
  const httplib::Result page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  server.Stop();
  serving.join();
}

// Requests refused before any work: each gets its status, in the JSON form of every refusal (no body for a HEAD),
// and nothing more on that connection that could be taken for the answer to a next request.
TEST_F(WebServerTest, HostileRequestsAreRefusedBeforeAnyWork) {
  const std::string port = std::to_string(server_->Port());
  const std::string map = "/api/map?tx=48.4,123.3&date=1990-06-21&band=20m&hour=18&step=1";
  // Headers of 46 bytes each: 400 of them are over 16 KiB in all, 300 within it.
  const auto filler = [](int count) {
    std::string headers = "Host: 127.0.0.1\r\n";
    for (int i = 100; i < 100 + count; ++i) headers += "X-Filler-" + std::to_string(i) + ": " + std::string(30, 'x') + "\r\n";
    return headers;
  };
  const std::string manyHeaders = filler(400);
  const std::string longTarget = "/api/sun?tx=" + std::string(9000, '1');
  struct Refusal {
    std::string what;
    std::string request;
    int status;
  };
  const std::vector<Refusal> cases = {
      {"another site's page", GetRequest(map, "Host: 127.0.0.1:" + port + "\r\nOrigin: http://evil.example\r\n"), 403},
      {"a cross-site fetch", GetRequest(map, "Host: 127.0.0.1:" + port + "\r\nSec-Fetch-Site: cross-site\r\n"), 403},
      {"an origin of another port", GetRequest(map, "Host: 127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:1\r\n"), 403},
      {"a page with no origin", GetRequest(map, "Host: 127.0.0.1:" + port + "\r\nOrigin: null\r\n"), 403},
      {"a second Host", GetRequest(map, "Host: 127.0.0.1\r\nHost: evil.example\r\n"), 400},
      {"headers too large in all", GetRequest("/api/sun?" + kQuery, manyHeaders), 431},
      {"an address too long", GetRequest(longTarget), 414},
      {"a body not read", "POST /api/sun HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n", 405},
      {"a body on a GET", GetRequest("/api/sun?" + kQuery, "Host: 127.0.0.1\r\nContent-Length: 100000\r\n"), 413},
      // Once left waiting for a CR LF that never came, until the header time ran out.
      {"lines ended by a bare LF", "GET /api/sun?" + kQuery + " HTTP/1.1\nHost: 127.0.0.1\n\n", 400},
      {"the last line ended by a bare LF", "GET /api/sun?" + kQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\n", 400},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    RawConnection connection(server_->Port());
    ASSERT_TRUE(connection.Connected());
    // The refused request and, behind it, a request that would be answered if the first were misframed.
    ASSERT_TRUE(connection.Send(c.request));
    std::string stream;
    const std::optional<RawAnswer> answer = ReadAnswer(connection, stream, 3);
    ASSERT_TRUE(answer) << stream.substr(0, 200);
    stream += connection.ReadFor(0.05);
    EXPECT_EQ(answer->status, c.status) << answer->head;
    EXPECT_FALSE(nlohmann::json::parse(answer->body)["error"]["reason"].get<std::string>().empty());
    EXPECT_TRUE(stream.empty()) << stream.substr(0, 200);
  }
  // The head of a refusal has no body: the next answer on the connection is read as sent.
  RawConnection head(server_->Port());
  ASSERT_TRUE(head.Send(GetRequest(longTarget, "Host: 127.0.0.1\r\n", "HEAD") + GetRequest("/nope")));
  bool closed = false;
  std::string stream = head.ReadUntilClosed(3, closed);
  const std::optional<RawAnswer> refused = TakeAnswer(stream, true);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 414);
  EXPECT_EQ(stream, "");
  // Headers just within the bound are taken.
  RawConnection within(server_->Port());
  ASSERT_TRUE(within.Send(GetRequest("/api/sun?" + kQuery, filler(300))));
  stream.clear();
  const std::optional<RawAnswer> taken = ReadAnswer(within, stream, 5);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 200);
  // This server's own page asking is answered.
  RawConnection own(server_->Port());
  ASSERT_TRUE(own.Send(GetRequest("/api/sun?" + kQuery, "Host: 127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:" +
                                                             port + "\r\nSec-Fetch-Site: same-origin\r\n")));
  stream.clear();
  const std::optional<RawAnswer> answered = ReadAnswer(own, stream, 5);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
}

// Requests sent back to back on one connection, a HEAD among them: each answered in turn, each framed so that
// the next is read whole.
TEST_F(WebServerTest, PipelinedRequestsAreEachAnsweredInTurn) {
  const std::string sun = "/api/sun?" + kQuery;
  const std::string map = "/api/map?tx=48.4,123.3,Victoria&date=1990-06-21&band=20m&hour=18&step=5";
  const std::string expectedSun = Get(sun)->body;
  const std::string expectedMap = Get(map)->body;
  RawConnection connection(server_->Port());
  ASSERT_TRUE(connection.Send(GetRequest(sun) + GetRequest(sun, "Host: 127.0.0.1\r\n", "HEAD") + GetRequest(map) +
                              GetRequest(map, "Host: 127.0.0.1\r\n", "HEAD") + GetRequest("/nope") + GetRequest(sun)));
  std::string stream;
  std::vector<RawAnswer> answers;
  const std::vector<bool> heads = {false, true, false, true, false, false};
  for (int round = 0; round < 100 && answers.size() < heads.size(); ++round) {
    stream += connection.ReadFor(0.1);
    while (answers.size() < heads.size()) {
      std::optional<RawAnswer> answer = TakeAnswer(stream, heads[answers.size()]);
      if (!answer) break;
      answers.push_back(std::move(*answer));
    }
  }
  ASSERT_EQ(answers.size(), heads.size()) << stream.substr(0, 200);
  EXPECT_TRUE(stream.empty());
  const std::vector<std::pair<int, std::string>> expected = {{200, expectedSun}, {200, ""}, {200, expectedMap},
                                                             {200, ""}, {404, ""}, {200, expectedSun}};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].status, expected[i].first);
    if (expected[i].first == 200) {
      EXPECT_EQ(answers[i].body, expected[i].second);
    }
  }
  // The head of a GET's answer tells its length.
  EXPECT_NE(answers[1].head.find("Content-Length: " + std::to_string(expectedSun.size())), std::string::npos)
      << answers[1].head;
  EXPECT_NE(answers[3].head.find("Content-Length: " + std::to_string(expectedMap.size())), std::string::npos)
      << answers[3].head;
}

// Each accepted connection of this process that talks to `port`: whether it sends small writes at once.
std::vector<bool> NoDelayOfServerSockets(int port) {
  std::vector<bool> settings;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{};
    socklen_t size = sizeof local;
    int listening = 0;
    socklen_t flagSize = sizeof listening;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port || ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) != 0 ||
        listening != 0) {
      continue;
    }
    int noDelay = 0;
    flagSize = sizeof noDelay;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &flagSize) == 0) settings.push_back(noDelay != 0);
  }
  return settings;
}

// Small answers on a kept-alive connection go out at once, not after the client's delayed acknowledgement.
TEST_F(WebServerTest, AnswersAreNotHeldBackBySmallWriteCoalescing) {
  RawConnection connection(server_->Port());
  ASSERT_TRUE(connection.Send(GetRequest("/nope")));
  std::string stream;
  ASSERT_TRUE(ReadAnswer(connection, stream, 3));
  const std::vector<bool> settings = NoDelayOfServerSockets(server_->Port());
  ASSERT_FALSE(settings.empty());
  for (const bool noDelay : settings) EXPECT_TRUE(noDelay);
}

// Slow and idle clients hold only their sockets: many times more of them than there are threads, and a normal
// request is answered while they all wait (long before any of them times out).
TEST(WebServerLimits, SlowAndIdleClientsHoldNoThread) {
  web::ServerLimits limits;
  limits.lightThreads = 2;
  limits.headerSeconds = 30;
  limits.idleSeconds = 30;
  Serving server(limits);
  ASSERT_TRUE(server.Bound());
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 100; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server.Port()));
    ASSERT_TRUE(slow.back()->Connected());
    switch (i % 3) {
      case 0:  // headers begun, never ended
        ASSERT_TRUE(slow.back()->Send("GET /api/sun?" + kQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a"));
        break;
      case 1:  // a body promised, never sent
        ASSERT_TRUE(slow.back()->Send("POST /api/sun HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\nx"));
        break;
      default:  // kept alive after an answer, idle
        ASSERT_TRUE(slow.back()->Send(GetRequest("/nope")));
        break;
    }
  }
  for (int round = 0; round < 3; ++round) {
    RawConnection normal(server.Port());
    ASSERT_TRUE(normal.Send(GetRequest("/api/sun?" + kQuery + "&ssn=" + std::to_string(10 + round))));
    std::string stream;
    const std::optional<RawAnswer> answer = ReadAnswer(normal, stream, 3);
    ASSERT_TRUE(answer) << "round " << round;
    EXPECT_EQ(answer->status, 200);
  }
  // Stopping ends the waiting connections at once.
  server.Stop();
}

// A request's headers have a time limit in all: a client that sends a byte now and then is let go.
TEST(WebServerLimits, HeadersThatComeTooSlowlyEndTheConnection) {
  web::ServerLimits limits;
  limits.headerSeconds = 1;
  Serving server(limits);
  ASSERT_TRUE(server.Bound());
  RawConnection connection(server.Port());
  ASSERT_TRUE(connection.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  bool closed = false;
  for (int i = 0; i < 40 && !closed; ++i) {
    (void)connection.Send("X");
    (void)connection.ReadUntilClosed(0.1, closed);
  }
  EXPECT_TRUE(closed);
}

// Maps are computed apart: while they queue, a light answer is not held up behind them, and beyond the maps that
// may wait, a map is refused at once with a time to try again.
TEST(WebServerLimits, MapsNeverKeepLightAnswersWaiting) {
  web::ServerLimits limits;
  limits.heavyThreads = 1;
  limits.waitingHeavy = 3;
  Serving server(limits);
  ASSERT_TRUE(server.Bound());
  std::vector<std::unique_ptr<RawConnection>> maps;
  for (int i = 0; i < 12; ++i) {
    maps.push_back(std::make_unique<RawConnection>(server.Port()));
    ASSERT_TRUE(maps.back()->Send(
        GetRequest("/api/map?tx=48.4,123.3&date=1990-06-21&band=20m&hour=18&step=1&ssn=" + std::to_string(50 + i))));
  }
  RawConnection light(server.Port());
  ASSERT_TRUE(light.Send(GetRequest("/api/sun?" + kQuery)));
  std::string stream;
  const std::optional<RawAnswer> sun = ReadAnswer(light, stream, 5);
  ASSERT_TRUE(sun);
  EXPECT_EQ(sun->status, 200);
  // The sun came while the maps were still on their way: not all of the ones let in have been answered.
  std::vector<std::string> streams(maps.size());
  int answeredBefore = 0;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    streams[i] = maps[i]->ReadFor(0.01);
    std::string copy = streams[i];
    const std::optional<RawAnswer> early = TakeAnswer(copy);
    if (early && early->status == 200) ++answeredBefore;
  }
  EXPECT_LT(answeredBefore, 4);
  int answered = 0;
  int busy = 0;
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const std::optional<RawAnswer> answer = ReadAnswer(*maps[i], streams[i], 30);
    ASSERT_TRUE(answer);
    if (answer->status == 200) ++answered;
    if (answer->status == 503) {
      ++busy;
      EXPECT_NE(answer->head.find("Retry-After: 1"), std::string::npos);
    }
  }
  EXPECT_EQ(answered, 4);
  EXPECT_EQ(busy, 8);
}

// Stopping does not compute what is still waiting: a map no thread has begun is answered 503 at once, the one
// being computed is finished and sent.
TEST(WebServerLimits, StoppingAnswersTheWaitingMapsAtOnce) {
  web::ServerLimits limits;
  limits.heavyThreads = 1;
  Serving server(limits);
  ASSERT_TRUE(server.Bound());
  std::vector<std::unique_ptr<RawConnection>> maps;
  for (int i = 0; i < 5; ++i) {
    maps.push_back(std::make_unique<RawConnection>(server.Port()));
    ASSERT_TRUE(maps.back()->Send(
        GetRequest("/api/map?tx=48.4,123.3&date=1990-06-21&band=20m&hour=18&step=1&ssn=" + std::to_string(50 + i))));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.StopSoon();
  std::vector<int> statuses;
  for (auto& map : maps) {
    std::string stream;
    const std::optional<RawAnswer> answer = ReadAnswer(*map, stream, 120);
    statuses.push_back(answer ? answer->status : 0);
  }
  server.Stop();
  // One map (on a fast machine, two) was begun before the stop; the rest were not computed.
  EXPECT_GE(std::count(statuses.begin(), statuses.end(), 200), 1);
  EXPECT_GE(std::count(statuses.begin(), statuses.end(), 503), 2);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200) + std::count(statuses.begin(), statuses.end(), 503), 5);
}

TEST(ServeCommand, StopsCleanlyOnSigintAndSigterm) {
  for (const int signal : {SIGINT, SIGTERM}) {
    Folder folder("signal" + std::to_string(signal));
    ServeProcess serve = StartServe(folder.path());
    ASSERT_GT(serve.port, 0) << serve.firstLine;
    EXPECT_NE(serve.firstLine.find("http://127.0.0.1:"), std::string::npos);
    httplib::Client client("127.0.0.1", serve.port);
    const httplib::Result answer = client.Get(("/api/bands?" + kQuery).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    ::kill(serve.pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(serve.pid, &status, 0), serve.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(RestOf(serve.outFd), "hopwise: stopped\n");
    EXPECT_TRUE(folder.Empty());
  }
}

// The operator's station file gives the page its transmitter, power, antennas, mode, noise and named receivers; it
// is only read.
TEST(ServeCommand, TheStationFileGivesTheDefaults) {
  Folder folder("station");
  fs::create_directories(folder.path() / "hopwise");
  const std::string station =
      "name = \"G4ABC\"\nlocation = \"IO91wm\"\npower_kw = 0.1\nantenna = \"vertical\"\n"
      "flux = 120\nmode = \"FT8\"\nnoise = \"Rural\"\n[receivers]\nw1 = \"FN31pr,Boston\"\n"
      "vk = \"QF56,Sydney\"\n";
  testing::WriteFile(folder.path() / "hopwise" / "station.toml", station);
  ServeProcess serve = StartServe(folder.path());
  ASSERT_GT(serve.port, 0) << serve.firstLine;
  httplib::Client client("127.0.0.1", serve.port);
  const httplib::Result answer = client.Get("/api/sun?rx=w1&date=2026-12-24");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200) << answer->body;
  const nlohmann::json body = nlohmann::json::parse(answer->body);
  EXPECT_EQ(body["inputs"]["transmitter"]["name"], "G4ABC");
  EXPECT_EQ(body["inputs"]["receiver"]["name"], "Boston");

  // What the page starts from: the file's power and antennas, and its receivers to pick from.
  const httplib::Result settings = client.Get("/api/station");
  ASSERT_TRUE(settings);
  ASSERT_EQ(settings->status, 200) << settings->body;
  const nlohmann::json file = nlohmann::json::parse(settings->body);
  EXPECT_NEAR(file["powerKw"].get<double>(), 0.1, 1e-6);
  EXPECT_EQ(file["antenna"], "VERTICAL");
  EXPECT_TRUE(file["sunspotNumber"].is_null());
  EXPECT_EQ(file["fluxSfu"], 120.0);
  // The mode and noise as the answers read them, which is how the page names them and sends them back.
  EXPECT_EQ(file["mode"], "ft8");
  EXPECT_EQ(file["noise"], "rural");
  EXPECT_TRUE(file["requiredSnrDb"].is_null());
  EXPECT_EQ(file["receivers"], nlohmann::json::parse(R"([{"name": "w1", "place": "FN31pr,Boston"},
                                                          {"name": "vk", "place": "QF56,Sydney"}])"));
  const httplib::Result refused = client.Get("/api/station?power=1");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);

  // The page asks without a power or antennas until they are chosen: its answer is the station's (100 W from a
  // vertical antenna), not 1 kW.
  const auto bands = [&](const std::string& tail) {
    const httplib::Result got = client.Get(("/api/bands?rx=w1&date=2026-12-24" + tail).c_str());
    return got ? got->body : std::string("no answer");
  };
  const std::string asThePageAsks = bands("");
  EXPECT_EQ(asThePageAsks, bands("&power=0.1&tx-antenna=vertical"));
  EXPECT_EQ(asThePageAsks, bands("&mode=ft8&noise=rural"));
  EXPECT_NE(asThePageAsks, bands("&mode=ft8&noise=residential"));
  EXPECT_NE(asThePageAsks, bands("&power=1"));

  // The Targets panel's plan: every receiver of the file, as hopwise plan gives it with the same file.
  const httplib::Result plan = client.Get("/api/plan?date=2026-12-24&from=6");
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->status, 200) << plan->body;
  const testing::ProcessResult command =
      RunProcess(HOPWISE_BINARY, {"plan", "--date", "2026-12-24", "--from", "6", "--format", "json"}, folder.path(), "",
                 {{"XDG_CONFIG_HOME", folder.path().string()}});
  ASSERT_EQ(command.exitStatus, 0) << command.err;
  EXPECT_EQ(plan->body, command.out);
  EXPECT_EQ(nlohmann::json::parse(plan->body)["targets"].size(), 2u);
  ::kill(serve.pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(serve.pid, &status, 0), serve.pid);
  (void)RestOf(serve.outFd);
  EXPECT_EQ(ReadFile(folder.path() / "hopwise" / "station.toml"), station);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A station file the server cannot use is refused on every answer, naming the file but not the folder it is in
// (once a 450 KB file of nested tables killed the server at its first request).
TEST(ServeCommand, AStationFileThatCannotBeUsedIsRefusedWithoutItsFolder) {
  std::string deepHeader = "[a";
  for (int i = 1; i < 225000; ++i) deepHeader += ".a";
  const std::string files[] = {"power_kw = 20000\n", deepHeader + "]\n"};
  for (const std::string& station : files) {
    SCOPED_TRACE(station.substr(0, 40));
    Folder folder("bad_station");
    fs::create_directories(folder.path() / "hopwise");
    testing::WriteFile(folder.path() / "hopwise" / "station.toml", station);
    ServeProcess serve = StartServe(folder.path());
    ASSERT_GT(serve.port, 0) << serve.firstLine;
    httplib::Client client("127.0.0.1", serve.port);
    for (int i = 0; i < 2; ++i) {
      const httplib::Result answer = client.Get("/api/sun?tx=JO01&rx=FN31&date=2026-12-24");
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 400);
      const std::string reason = nlohmann::json::parse(answer->body)["error"]["reason"];
      EXPECT_EQ(reason.rfind("station file station.toml line 1: ", 0), 0u) << reason;
      EXPECT_EQ(reason.find(folder.path().string()), std::string::npos) << reason;
    }
    ::kill(serve.pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(serve.pid, &status, 0), serve.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    (void)RestOf(serve.outFd);
  }
}

// A station file of more receivers than one answer plans is refused, not planned at any cost; the receiver given
// is planned alone.
TEST(PlanAnswer, PlansAtMostTwelveTargetsOfTheStationFile) {
  Folder folder("many_targets");
  std::string station = "location = \"IO91wm\"\n[receivers]\n";
  for (int i = 0; i < 13; ++i) station += "r" + std::to_string(i) + " = \"JO0" + std::to_string(i % 10) + "\"\n";
  testing::WriteFile(folder.path() / "station.toml", station);
  answers::CommandEnvironment environment = TestEnvironment();
  environment.stationFile = folder.path() / "station.toml";
  const web::Answer refused = web::AnswerRequest("/api/plan", {{"date", "2026-12-24"}}, environment);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(nlohmann::json::parse(refused.body)["error"]["reason"],
            "the station file names 13 receivers: the web page plans at most 12");
  const web::Answer one = web::AnswerRequest("/api/plan", {{"date", "2026-12-24"}, {"rx", "r12"}}, environment);
  ASSERT_EQ(one.status, 200) << one.body;
  EXPECT_EQ(nlohmann::json::parse(one.body)["targets"][0]["receiver"]["name"], "r12");
}

TEST(ServeCommand, AKilledServerLeavesNothingBehind) {
  Folder folder("killed");
  ServeProcess serve = StartServe(folder.path());
  ASSERT_GT(serve.port, 0) << serve.firstLine;
  // Killed while answering.
  std::thread pending([&] {
    httplib::Client client("127.0.0.1", serve.port);
    (void)client.Get(("/api/bands?" + kQuery).c_str());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(serve.pid, SIGKILL);
  pending.join();
  int status = 0;
  ASSERT_EQ(::waitpid(serve.pid, &status, 0), serve.pid);
  (void)RestOf(serve.outFd);
  EXPECT_TRUE(folder.Empty());
  // The port is free again at once.
  web::WebServer again(TestEnvironment);
  EXPECT_TRUE(again.Bind("127.0.0.1", serve.port));
}

// Each of these words ends the program with status 2 and this one line, before anything listens.
TEST(ServeCommand, BadOptionsAreRefusedWithOneLine) {
  Folder folder("options");
  const std::string notAPort = "' is not a port number (0..65535, 0 for any free one)\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--port", "70000"}, "option --port: '70000" + notAPort},
      {{"--port=-1"}, "option --port: '-1" + notAPort},
      {{"--port", "http"}, "option --port: 'http" + notAPort},
      {{"--port", "80x"}, "option --port: '80x" + notAPort},
      {{"--port="}, "option --port: '" + notAPort},
      {{"--bind", "example.com"}, "option --bind: 'example.com' is not an IP address\n"},
      {{"--bind", "127.0.0.1:80"}, "option --bind: '127.0.0.1:80' is not an IP address\n"},
      // A control character in a value reaches the terminal as text.
      {{"--bind", "a\x1b[2J"}, "option --bind: 'a\\x1b[2J' is not an IP address\n"},
      {{"--bind", "127.0.0.1", "--bind", "::1"}, "option --bind is given more than once\n"},
      {{"--port", "0", "--port=1"}, "option --port is given more than once\n"},
      {{"--port"}, "option --port needs a value\n"},
      {{"--verbose"}, "unknown option '--verbose' for 'hopwise serve' (try --help)\n"},
      {{"--ssn", "100"}, "unknown option '--ssn' for 'hopwise serve' (try --help)\n"},
      {{"8573"}, "unexpected argument '8573'\n"},
      // A value before the first word that is a problem is checked first, as in the one-shot commands.
      {{"--port", "70000", "--verbose"}, "option --port: '70000" + notAPort},
  };
  for (const auto& [options, line] : cases) {
    std::vector<std::string> args{"serve"};
    args.insert(args.end(), options.begin(), options.end());
    const testing::ProcessResult result = RunProcess(HOPWISE_BINARY, args, folder.path(), "", {});
    SCOPED_TRACE(args.back());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "hopwise serve: " + line);
    EXPECT_TRUE(result.out.empty());
  }
  // A port in use: one line, status 2.
  web::WebServer holder(TestEnvironment);
  ASSERT_TRUE(holder.Bind("127.0.0.1", 0));
  const testing::ProcessResult busy =
      RunProcess(HOPWISE_BINARY, {"serve", "--port", std::to_string(holder.Port())}, folder.path(), "", {});
  EXPECT_EQ(busy.exitStatus, 2);
  EXPECT_NE(busy.err.find("cannot listen on 127.0.0.1 port " + std::to_string(holder.Port())), std::string::npos)
      << busy.err;
  EXPECT_TRUE(busy.out.empty());
  const testing::ProcessResult badDate =
      RunProcess(HOPWISE_BINARY, {"serve"}, folder.path(), "", {{"HOPWISE_DATE", "2026-02-30"}});
  EXPECT_EQ(badDate.exitStatus, 2);
  EXPECT_NE(badDate.err.find("HOPWISE_DATE"), std::string::npos) << badDate.err;
  // The help is the option table's, wherever -h or --help stands.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"serve", "--help"}, {"serve", "--port", "x", "-h"}}) {
    const testing::ProcessResult help = RunProcess(HOPWISE_BINARY, args, folder.path(), "", {});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out, answers::SubcommandHelp(*answers::FindSubcommand("serve")));
    EXPECT_NE(help.out.find("--bind ADDRESS"), std::string::npos);
  }
}

// Where the given options say, the server listens and answers, and says where it is.
TEST(ServeCommand, GoodOptionsListenWhereTheySay) {
  const int v6 = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 loopback6{};
  loopback6.sin6_family = AF_INET6;
  loopback6.sin6_addr = in6addr_loopback;
  const bool hasV6 = v6 >= 0 && ::bind(v6, reinterpret_cast<sockaddr*>(&loopback6), sizeof loopback6) == 0;
  if (v6 >= 0) ::close(v6);
  struct Listening {
    std::vector<std::string> options;
    std::string host;  // as the address to open gives it
  };
  const Listening cases[] = {
      {{"--port=0"}, "127.0.0.1"},
      {{"--bind", "127.0.0.2", "--port", "0"}, "127.0.0.2"},
      {{"--port", "0", "--bind=127.0.0.1"}, "127.0.0.1"},
      {{"--bind", "::1", "--port", "0"}, "[::1]"},
  };
  for (const Listening& c : cases) {
    SCOPED_TRACE(c.host);
    if (c.host == "[::1]" && !hasV6) continue;
    Folder folder("good_options");
    ServeProcess serve = StartServe(folder.path(), c.options);
    ASSERT_GT(serve.port, 0) << serve.firstLine;
    EXPECT_EQ(serve.firstLine,
              "hopwise: the web page is at http://" + c.host + ":" + std::to_string(serve.port) + "/  (Ctrl-C stops)");
    httplib::Client client(c.host == "[::1]" ? "::1" : c.host, serve.port);
    const httplib::Result answer = client.Get("/api/sun?tx=JO01&rx=FN31&date=2026-12-24");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    ::kill(serve.pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(serve.pid, &status, 0), serve.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Only a loopback address is left unremarked.
    EXPECT_EQ(RestOf(serve.outFd), "hopwise: stopped\n");
  }
}

}  // namespace
}  // namespace hopwise
