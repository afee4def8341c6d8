// The map's CSV and JSON written cell by cell: the pieces in order are the whole answer, every cell appears once
// per hour, the two formats hold the same figures, and a name that is not UTF-8 still gives valid JSON.
#include "answers/map_answer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hopwise::answers {
namespace {

api::CoverageRequest SmallRequest(const std::string& name) {
  api::CoverageRequest request;
  request.transmitter = api::Place{name, 51.5f, 0.1f};
  request.date = api::Date{2025, 6, 21};
  request.solar = api::SolarActivity::FromSunspotNumber(105.0f);
  request.station = api::DefaultStation(14.2f);
  request.hoursUtc = {6, 18};
  request.gridStepDeg = 30.0;
  return request;
}

api::CoverageMap SmallMap(const std::string& name) { return api::ComputeCoverageMap(SmallRequest(name), 2); }

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

TEST(MapAnswerTest, CellsWrittenOneByOneMakeTheWholeAnswerInBothFormats) {
  const MapAnswer answer{SmallMap("LONDON \xff"), MapQuantity::kDays, {}};
  const std::size_t cells = answer.map.grid.CellCount();
  for (const Format format : {Format::kCsv, Format::kJson}) {
    const MapCellWriter writer(answer, format);
    std::string pieces = writer.Head();
    for (std::size_t h = 0; h < answer.map.hours.size(); ++h) {
      for (std::size_t i = 0; i < cells; ++i) pieces += writer.Cell(h, i);
    }
    pieces += writer.Tail();
    EXPECT_EQ(pieces, Write(answer, format));
  }

  std::stringstream csv(Write(answer, Format::kCsv));
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(csv, line);) rows.push_back(Fields(line));
  ASSERT_EQ(rows.size(), 1 + 2 * cells);
  const nlohmann::json json = nlohmann::json::parse(Write(answer, Format::kJson));
  EXPECT_EQ(json["inputs"]["transmitter"]["name"], "LONDON \xef\xbf\xbd");
  ASSERT_EQ(json["hours"].size(), 2u);
  int open = 0;
  for (std::size_t h = 0; h < 2; ++h) {
    const nlohmann::json& hour = json["hours"][h];
    ASSERT_EQ(hour["cells"].size(), cells);
    for (std::size_t i = 0; i < cells; ++i) {
      const std::vector<std::string>& row = rows[1 + h * cells + i];
      const nlohmann::json& cell = hour["cells"][i];
      SCOPED_TRACE(std::to_string(h) + " " + std::to_string(i));
      ASSERT_EQ(row.size(), 16u);
      EXPECT_EQ(row[0], std::to_string(hour["hourUtc"].get<int>()));
      EXPECT_EQ(row[3], cell["locator"]);
      EXPECT_EQ(row[6], cell["reach"]);
      if (cell["reach"] != "open") {
        EXPECT_TRUE(cell["mode"].is_null());
        EXPECT_EQ(row[7], "");
        continue;
      }
      ++open;
      EXPECT_EQ(row[7], cell["mode"]);
      EXPECT_EQ(std::stof(row[9]), cell["days"].get<float>());
      EXPECT_EQ(std::stoi(row[10]), cell["daysPercent"].get<int>());
      EXPECT_EQ(std::stof(row[11]), cell["signalDb"].get<float>());
      EXPECT_EQ(row[14], cell["sMeter"]);
    }
  }
  EXPECT_GT(open, 0);
}

// A map streamed in bands on several threads is the answer of the map held whole, byte for byte: over more than
// one band, both paths (the long one has no skip zone), with and without readability, and any thread count.
TEST(MapAnswerTest, StreamedMapIsTheWholeAnswer) {
  api::CoverageRequest request = SmallRequest("LONDON");
  request.gridStepDeg = 5.0;  // 2592 cells: bands of more than one size
  for (const api::PathDirection direction : {api::PathDirection::kShort, api::PathDirection::kLong}) {
    request.direction = direction;
    if (direction == api::PathDirection::kLong) request.readability = api::ReadabilityRequest{"ft8", {}, {}};
    const MapAnswer whole{api::ComputeCoverageMap(request, 1), MapQuantity::kSignal, {}};
    for (const Format format : {Format::kCsv, Format::kJson}) {
      const std::string expected = Write(whole, format);
      // The short path's skip zone is there to be marked alike: cells inside the first hop and closed ones.
      if (direction == api::PathDirection::kShort && format == Format::kCsv) {
        EXPECT_NE(expected.find(",skip,"), std::string::npos);
        EXPECT_NE(expected.find(",closed,"), std::string::npos);
      }
      for (const int threads : {1, 2, 3, 8}) {
        std::string streamed;
        std::size_t pieces = 0;
        StreamMap(request, MapQuantity::kSignal, format, threads, [&](std::string_view text) {
          streamed += text;
          ++pieces;
        });
        EXPECT_EQ(streamed, expected) << threads;
        EXPECT_GT(pieces, 4u);  // never the answer in one piece
      }
    }
  }
}

// Maps streamed at the same time on one pool of kept threads, and again on the same threads, are each the answer
// of the map held whole, also the one whose writer is slow (the pool's threads never wait for a writer); each is
// accepted once, before its first piece.
TEST(MapAnswerTest, MapsStreamedAtOnceOnKeptThreadsAreEachTheWholeAnswer) {
  api::MapThreadPool pool(5);
  std::vector<api::CoverageRequest> requests;
  std::vector<std::string> expected;
  for (const float sunspots : {40.0f, 105.0f, 160.0f}) {
    api::CoverageRequest request = SmallRequest("LONDON");
    request.solar = api::SolarActivity::FromSunspotNumber(sunspots);
    request.gridStepDeg = 5.0;
    requests.push_back(request);
    expected.push_back(Write(MapAnswer{api::ComputeCoverageMap(request, 1), MapQuantity::kDays, {}}, Format::kCsv));
  }
  for (int again = 0; again < 2; ++again) {
    std::vector<std::string> streamed(requests.size());
    std::vector<int> accepted(requests.size(), 0);
    std::vector<char> acceptedFirst(requests.size(), 0);  // not vector<bool>: each caller writes its own byte
    std::vector<std::thread> callers;
    for (std::size_t m = 0; m < requests.size(); ++m) {
      callers.emplace_back([&, m] {
        const api::CoverageStreamSettings settings{8, &pool, [&, m] {
                                                     ++accepted[m];
                                                     acceptedFirst[m] = streamed[m].empty();
                                                   }};
        StreamMap(requests[m], MapQuantity::kDays, Format::kCsv, settings, [&, m](std::string_view text) {
          if (m == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          streamed[m] += text;
        });
      });
    }
    for (std::thread& caller : callers) caller.join();
    for (std::size_t m = 0; m < requests.size(); ++m) {
      SCOPED_TRACE(m);
      EXPECT_EQ(streamed[m], expected[m]);
      EXPECT_EQ(accepted[m], 1);
      EXPECT_TRUE(acceptedFirst[m]);
    }
  }
}

// A refused map writes nothing; a writer that fails stops the map, and its failure comes back to the caller.
TEST(MapAnswerTest, StreamedMapStopsOnRefusalAndOnAFailedWrite) {
  api::CoverageRequest request = SmallRequest("LONDON");
  request.gridStepDeg = 7.0;
  bool written = false;
  EXPECT_THROW(StreamMap(request, MapQuantity::kDays, Format::kCsv, 2, [&](std::string_view) { written = true; }),
               api::InvalidInput);
  EXPECT_FALSE(written);

  request.gridStepDeg = 2.0;
  std::size_t pieces = 0;
  EXPECT_THROW(StreamMap(request, MapQuantity::kDays, Format::kJson, 4,
                         [&](std::string_view) {
                           if (++pieces == 3) throw std::runtime_error("disk full");
                         }),
               std::runtime_error);
  EXPECT_EQ(pieces, 3u);
}

// The map's cells have one writer: no other file of the program spells a cell's CSV header or its JSON members
// (the command line and the web page write the map through StreamMap).
TEST(MapAnswerTest, TheCellWriterIsTheOnlyWriterOfTheMapsCells) {
  namespace fs = std::filesystem;
  const fs::path source = fs::path(HOPWISE_SOURCE_DIR) / "src";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    ++files;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool writesCells = text.find("hour_utc,latitude_deg") != std::string::npos ||
                             text.find(R"(\"qualityIndex\": )") != std::string::npos;
    EXPECT_EQ(writesCells, entry.path().filename() == "map_answer.cpp") << entry.path();
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace hopwise::answers
