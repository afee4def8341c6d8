// A spot log sent to the web server as a request's body: the answers are hopwise spots's own for the same file and
// options; the body is bounded by its length and as it comes, read within a time limit by the connection thread
// (a slow one holds no computing thread and is dropped at its deadline), kept in memory only; only its own paths
// take a body, and another site's page cannot send one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/serving.h"
#include "server/web_server.h"
#include "support/run_process.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;
using testing::Folder;
using testing::RawAnswer;
using testing::RawConnection;
using testing::ReadAnswer;
using testing::RunProcess;
using testing::Serving;
using Json = nlohmann::json;

const fs::path kFixtures = fs::path(HOPWISE_SOURCE_DIR) / "tests/spots/fixtures";

// A POST of `body` to `target` as bytes on the wire, with its length (or chunked, in one chunk) and `headers`
// (a Host of this machine unless they name one).
std::string Post(const std::string& target, const std::string& body, const std::string& headers = "",
                 bool chunked = false) {
  std::string request = "POST " + target + " HTTP/1.1\r\n" +
                        (headers.find("Host:") == std::string::npos ? "Host: 127.0.0.1\r\n" : "") + headers;
  if (chunked) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return request + "Transfer-Encoding: chunked\r\n\r\n" +
           (body.empty() ? "" : size + std::string("\r\n") + body + "\r\n") + "0\r\n\r\n";
  }
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::optional<RawAnswer> Exchange(int port, const std::string& request, double seconds = 120) {
  RawConnection connection(port);
  if (!connection.Connected() || !connection.Send(request)) return std::nullopt;
  std::string stream;
  return ReadAnswer(connection, stream, seconds);
}

std::string Reason(const RawAnswer& answer) {
  const Json body = Json::parse(answer.body, nullptr, false);
  return body.is_object() && body.contains("error") ? body["error"]["reason"].get<std::string>() : answer.body;
}

class SpotsUploadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Bound()); }
  int Port() const { return server_.Port(); }

  Serving server_{web::ServerLimits{}};
};

// The JSON and the map of each format's fixture, as the page sends them (one chunked), equal the command's for the
// same file and options.
TEST_F(SpotsUploadTest, AnswersEqualTheCommandsJsonAndMap) {
  struct Case {
    std::string fixture;
    std::string query;
    std::vector<std::string> options;
    std::string headers;
    bool chunked = false;
  };
  const std::vector<Case> cases = {
      {"wspr_archive.csv", "ssn=100", {"--ssn", "100"}, "Content-Type: application/octet-stream\r\n"},
      {"wspr_query.tsv", "flux=180&noise=rural", {"--flux", "180", "--noise", "rural"}, "Content-Type: text/plain\r\n"},
      {"psk_export.csv",
       "ssn=60&tx-antenna=vertical&power=0.1",
       {"--ssn", "60", "--tx-antenna", "vertical", "--power", "0.1"},
       "Content-Type: text/csv; charset=utf-8\r\n",
       true},
      {"hand_log.csv",
       "ssn=100&mode=wspr&required-snr=-20",
       {"--ssn", "100", "--mode", "wspr", "--required-snr", "-20"},
       ""},
  };
  Folder work("spots");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::vector<std::string> command{"spots", c.fixture};
    command.insert(command.end(), c.options.begin(), c.options.end());
    std::vector<std::string> json = command;
    json.insert(json.end(), {"--format", "json"});
    command.insert(command.end(), {"--svg", (work.path() / "map.svg").string(), "--format", "csv"});
    const std::map<std::string, std::string> environment{{"HOME", work.path().string()},
                                                         {"XDG_CONFIG_HOME", work.path().string()}};
    const testing::ProcessResult expected = RunProcess(HOPWISE_BINARY, json, kFixtures, "", environment, 120);
    ASSERT_EQ(expected.exitStatus, 0) << expected.err;
    const testing::ProcessResult drawn = RunProcess(HOPWISE_BINARY, command, kFixtures, "", environment, 120);
    ASSERT_EQ(drawn.exitStatus, 0) << drawn.err;
    const std::string log = testing::ReadFile(kFixtures / c.fixture);
    const std::string query = "?file=" + c.fixture + "&" + c.query;

    const std::optional<RawAnswer> answer = Exchange(Port(), Post("/api/spots" + query, log, c.headers, c.chunked));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_NE(answer->head.find("Content-Type: application/json; charset=utf-8"), std::string::npos);
    EXPECT_EQ(answer->body, expected.out);
    const std::optional<RawAnswer> map = Exchange(Port(), Post("/chart/spots.svg" + query, log, c.headers, c.chunked));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->status, 200) << map->body;
    EXPECT_EQ(map->body, testing::ReadFile(work.path() / "map.svg"));
  }
}

// What is refused, and why: in the JSON of every refusal, the body's problem in the reader's own line.
TEST_F(SpotsUploadTest, RefusalsSayWhy) {
  const std::string log = testing::ReadFile(kFixtures / "wspr_archive.csv");
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string port = std::to_string(Port());
  struct Case {
    std::string what;
    std::string request;
    int status;
    std::optional<std::string> parameter;  // for a 400
    std::string reason;                    // the start of it
  };
  const std::vector<Case> cases = {
      {"a file that is not text", Post("/api/spots?file=photo.png", png), 400, std::nullopt,
       "'photo.png' is not a text file"},
      {"an empty file", Post("/chart/spots.svg", ""), 400, std::nullopt, "'log' is empty"},
      {"a header of no log", Post("/api/spots", "a,b,c\n1,2,3\n"), 400, std::nullopt, "'log' has none of the expected"},
      {"no path-hour to draw", Post("/chart/spots.svg", "time,txgrid,rxgrid,freq,snr\n"), 400, std::nullopt,
       "the log has no heard path-hour to draw"},
      {"a bad option", Post("/api/spots?ssn=5000", log), 400, "ssn", ""},
      {"an option of another command", Post("/api/spots?tx=JO01", log), 400, "tx", "not a parameter of /api/spots"},
      {"no option at all", Post("/api/spots?colour=1", log), 400, "colour", ""},
      {"the server's own options", Post("/api/spots?format=csv", log), 400, "format", ""},
      {"a picture's file", Post("/api/spots?svg=/tmp/x.svg", log), 400, "svg", ""},
      {"a name given twice", Post("/api/spots?file=a&file=b", log), 400, "file", "given more than once"},
      {"a form's encoding", Post("/api/spots", log, "Content-Type: application/x-www-form-urlencoded\r\n"), 415,
       std::nullopt, "a spot log is sent as the file's bytes"},
      {"a form's parts", Post("/api/spots", log, "Content-Type: multipart/form-data; boundary=x\r\n"), 415,
       std::nullopt, ""},
      {"another site's form",
       Post("/api/spots", log, "Content-Type: application/x-www-form-urlencoded\r\nOrigin: http://evil.example\r\n"),
       403, std::nullopt, "this server answers only its own page"},
      {"another site's fetch", Post("/api/spots", log, "Content-Type: text/plain\r\nSec-Fetch-Site: cross-site\r\n"),
       403, std::nullopt, ""},
      {"a GET of the log's answer", testing::GetRequest("/api/spots"), 405, std::nullopt, "only POST"},
      {"a POST elsewhere", Post("/api/sun?tx=JO01&rx=FN31", log), 405, std::nullopt, "only GET and HEAD"},
      {"a POST of a page", Post("/chart/map.svg", log), 405, std::nullopt, "only GET and HEAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<RawAnswer> answer = Exchange(Port(), c.request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    const Json body = Json::parse(answer->body);
    if (c.parameter) {
      EXPECT_EQ(body["error"]["parameter"], *c.parameter);
    } else {
      EXPECT_TRUE(body["error"]["parameter"].is_null());
    }
    EXPECT_EQ(Reason(*answer).rfind(c.reason, 0), 0u) << Reason(*answer);
    if (c.status == 405) {
      EXPECT_NE(answer->head.find(c.request.rfind("GET", 0) == 0 ? "Allow: POST\r\n" : "Allow: GET, HEAD\r\n"),
                std::string::npos);
    }
  }
  // The reason for a body that is no log is the command's own line.
  Folder work("refusal");
  testing::WriteFile(work.path() / "photo.png", png);
  const testing::ProcessResult command = RunProcess(HOPWISE_BINARY, {"spots", "photo.png"}, work.path(), "", {});
  EXPECT_EQ(command.err, "hopwise spots: " + Reason(*Exchange(Port(), cases.front().request)) + "\n");
  // This server's own page is answered.
  const std::optional<RawAnswer> own =
      Exchange(Port(), Post("/api/spots", log,
                            "Host: 127.0.0.1:" + port + "\r\nContent-Type: application/octet-stream\r\nOrigin: " +
                                "http://127.0.0.1:" + port + "\r\nSec-Fetch-Site: same-origin\r\n"));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200) << own->body;
}

// `log` made exactly `bytes` long with comment lines after it.
std::string PaddedLog(const std::string& log, std::size_t bytes) {
  std::string padded = log;
  while (padded.size() < bytes) {
    const std::size_t line = std::min<std::size_t>(1000, bytes - padded.size());
    padded += line == 1 ? "\n" : "#" + std::string(line - 2, 'x') + "\n";
  }
  return padded;
}

std::string Head(const std::string& target, const std::string& headers) {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n" + headers + "\r\n";
}

// A body longer than the bound is refused as soon as that is known: by its length before any of it is read, and
// while it comes when it is chunked; one just within the bound is scored. A client that asks first is told to go
// on only when its body will be read.
TEST(SpotsUploadLimits, ABodyOverTheBoundIsRefusedAsSoonAsThatIsKnown) {
  web::ServerLimits limits;
  limits.largestBody = 64 * 1024;
  Serving server(limits);
  ASSERT_TRUE(server.Bound());
  const std::string log = testing::ReadFile(kFixtures / "wspr_archive.csv");

  for (const std::string expect : {"", "Expect: 100-continue\r\n"}) {
    SCOPED_TRACE(expect);
    RawConnection over(server.Port());
    ASSERT_TRUE(over.Send(Head("/api/spots", "Content-Length: 65537\r\n" + expect)));
    std::string stream;
    const std::optional<RawAnswer> refused = ReadAnswer(over, stream, 5);
    ASSERT_TRUE(refused) << "waited for a body it would refuse";
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(Reason(*refused), "a spot log sent here may be at most 64 KiB") << "named in the bound's own unit";
  }

  const std::string within = PaddedLog(log, limits.largestBody);
  const std::optional<RawAnswer> scored = Exchange(server.Port(), Post("/api/spots", within));
  ASSERT_TRUE(scored);
  EXPECT_EQ(scored->status, 200) << scored->body;
  EXPECT_EQ(Json::parse(scored->body)["log"]["spots"], 3);

  RawConnection asking(server.Port());
  ASSERT_TRUE(asking.Send(
      Head("/api/spots", "Content-Length: " + std::to_string(log.size()) + "\r\nExpect: 100-continue\r\n")));
  std::string told;
  for (int i = 0; i < 50 && told.find("\r\n\r\n") == std::string::npos; ++i) told += asking.ReadFor(0.1);
  EXPECT_EQ(told, "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(asking.Send(log));
  std::string stream;
  const std::optional<RawAnswer> continued = ReadAnswer(asking, stream, 60);
  ASSERT_TRUE(continued);
  EXPECT_EQ(continued->status, 200);

  // Chunks of 16 KiB, the fifth past the bound; the body is never ended.
  RawConnection chunked(server.Port());
  ASSERT_TRUE(chunked.Send(Head("/api/spots", "Transfer-Encoding: chunked\r\n")));
  const std::string chunk = PaddedLog("", 16 * 1024);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(chunked.Send("4000\r\n" + chunk + "\r\n"));
  stream.clear();
  const std::optional<RawAnswer> cut = ReadAnswer(chunked, stream, 5);
  ASSERT_TRUE(cut) << "waited for the end of a body already over the bound";
  EXPECT_EQ(cut->status, 413);
}

// Bodies that come slowly are read by the connection thread: while three of them wait, a whole log is scored on
// the one computing thread for logs and a light answer comes at once. One more than the logs held at once is
// refused at once; at their deadline the slow ones are dropped, and their room is free again.
TEST(SpotsUploadLimits, SlowBodiesHoldNoThreadAndAreDroppedAtTheirDeadline) {
  web::ServerLimits limits;
  limits.lightThreads = 1;
  limits.heavyThreads = 1;
  limits.bodiesAtOnce = 4;
  limits.bodySeconds = 2;
  Serving server(limits);
  ASSERT_TRUE(server.Bound());
  const std::string log = testing::ReadFile(kFixtures / "wspr_archive.csv");
  std::vector<std::unique_ptr<RawConnection>> slow;
  const auto startSlow = [&] {
    slow.push_back(std::make_unique<RawConnection>(server.Port()));
    return slow.back()->Send(Head("/api/spots", "Content-Length: 100000\r\n") + log.substr(0, 40));
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(startSlow());
  const std::optional<RawAnswer> scored = Exchange(server.Port(), Post("/api/spots", log), 1.5);
  ASSERT_TRUE(scored) << "a whole log waited for the slow ones";
  EXPECT_EQ(scored->status, 200);
  const std::optional<RawAnswer> sun = Exchange(server.Port(), testing::GetRequest("/api/sun?tx=JO01&rx=FN31"), 1.5);
  ASSERT_TRUE(sun);
  EXPECT_EQ(sun->status, 200);
  ASSERT_TRUE(startSlow());
  const std::optional<RawAnswer> busy = Exchange(server.Port(), Post("/api/spots", log), 1.5);
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503);
  EXPECT_NE(busy->head.find("Retry-After: 1\r\n"), std::string::npos);
  for (auto& connection : slow) {
    bool closed = false;
    const std::string rest = connection->ReadUntilClosed(10, closed);
    EXPECT_TRUE(closed) << "a slow body was not dropped";
    EXPECT_EQ(rest, "") << "a dropped body gets no answer";
  }
  const std::optional<RawAnswer> again = Exchange(server.Port(), Post("/api/spots", log));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}

// A spot log refused 503 was told the server was busy with maps, or to ask for a coarser map grid (found
// 2026-12-25): the reason names the spot log. One thread for heavy answers is held by a world map the while, and
// the log is long enough (50,000 rows) to take more than a millisecond to read whatever the machine.
TEST(SpotsUploadLimits, ALogRefusedBusyOrLateIsNamedASpotLog) {
  const std::string row = "7105836374,1714564800,DL1ABC,JO62qm,-12,14.097050,G4XYZ,IO91wm,37,0,930,85,14,2.6.1,1\n";
  std::string log;
  for (int i = 0; i < 50000; ++i) log += row;
  const std::string map = "/api/map?tx=48.4,123.3&date=1990-06-21&band=20m&hour=18&step=1";
  struct Case {
    const char* what;
    int waitingHeavy;
    int answerMilliseconds;
    std::string target;
    std::string said;
  };
  const std::vector<Case> cases{
      {"no room left", 0, 20000, "/chart/spots.svg", "the server is busy with spot logs: try again"},
      {"waited too long", 1, 1, "/api/spots", "the answer took longer than 1 ms: ask for less (a shorter spot log)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    web::ServerLimits limits;
    limits.heavyThreads = 1;
    limits.waitingHeavy = c.waitingHeavy;
    limits.answerMilliseconds = c.answerMilliseconds;
    Serving server(limits);
    ASSERT_TRUE(server.Bound());
    RawConnection mapping(server.Port());
    ASSERT_TRUE(mapping.Send(testing::GetRequest(map)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::optional<RawAnswer> refused = Exchange(server.Port(), Post(c.target, log), 10);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(Reason(*refused), c.said);
  }
}

// Of the program `hopwise serve`: while a log arrives, it holds no file open but its standard streams (a log is
// never spooled to a file, named or not), and once logs of every kind were sent, its working and temporary folder
// is as empty as it was.
TEST(SpotsUploadLimits, NothingOfALogIsWritten) {
  Folder folder("written");
  testing::ServeProcess serve = testing::StartServe(folder.path());
  ASSERT_GT(serve.port, 0) << serve.firstLine;
  const std::string log = testing::ReadFile(kFixtures / "psk_export.csv");
  RawConnection arriving(serve.port);
  ASSERT_TRUE(arriving.Send(Head("/api/spots", "Content-Length: " + std::to_string(log.size() + 1) + "\r\n") + log));
  for (const std::string& body : {log, std::string("\x01\x02"), PaddedLog(log, 2 * 1024 * 1024)}) {
    ASSERT_TRUE(Exchange(serve.port, Post("/api/spots", body)));
    ASSERT_TRUE(Exchange(serve.port, Post("/chart/spots.svg", body)));
  }
  // Files of the machine a process has open (beyond its standard streams and devices).
  const auto openFiles = [](const std::string& process) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator("/proc/" + process + "/fd")) {
      if (std::stoi(entry.path().filename().string()) <= 2) continue;
      std::error_code ignored;
      const std::string target = fs::read_symlink(entry.path(), ignored).string();
      if (!target.empty() && target.front() == '/' && target.rfind("/dev/", 0) != 0) files.insert(target);
    }
    return files;
  };
  // What the test's own runner left open is handed down to the server too.
  const std::set<std::string> inherited = openFiles("self");
  for (const std::string& file : openFiles(std::to_string(serve.pid))) {
    EXPECT_TRUE(inherited.count(file)) << "the server has " << file << " open";
  }
  ASSERT_TRUE(arriving.Send("\n"));
  std::string stream;
  const std::optional<RawAnswer> answered = ReadAnswer(arriving, stream, 60);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  ::kill(serve.pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(serve.pid, &status, 0), serve.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  (void)testing::RestOf(serve.outFd);
  EXPECT_TRUE(folder.Empty());
}

}  // namespace
}  // namespace hopwise
