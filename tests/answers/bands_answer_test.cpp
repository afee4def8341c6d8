// The bands answer's JSON, its cells laid out without a document of their own, is the whole document's text byte
// for byte: ray-traced and zone charts, with and without readability, cells with and without values, a chart of
// one hour, and places whose names need escaping.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "answers/answers.h"
#include "answers/zone_band_chart.h"

namespace {

namespace answers = hopwise::answers;
namespace api = hopwise::api;

TEST(BandsAnswer, TheJsonTextIsTheDocumentsText) {
  struct Case {
    const char* name;
    api::Place transmitter;
    api::Place receiver;
    api::Date date;
    float sunspotNumber;
    api::Method method;
    int fromHour;
    int toHour;
    bool readable;
  };
  const Case cases[] = {
      {"day, ray",
       {"VICTORIA", 48.4f, 123.3f},
       {"LONDON", 51.5f, 0.1f},
       {1990, 12, 21},
       105.0f,
       api::Method::kRay,
       0,
       23,
       false},
      {"readable, across midnight",
       {"VICTORIA", 48.4f, 123.3f},
       {"LONDON", 51.5f, 0.1f},
       {1990, 12, 21},
       105.0f,
       api::Method::kRay,
       22,
       2,
       true},
      {"zone",
       {"VICTORIA", 48.4f, 123.3f},
       {"SYDNEY", -33.9f, -151.2f},
       {1990, 6, 21},
       10.0f,
       api::Method::kZone,
       0,
       23,
       true},
      {"one hour, no sunspots, names to escape",
       {"A \"Q\"\t\\ \xc3\xa9", 0.0f, 0.0f},
       {"\xff"
        "B\n",
        10.0f, -10.0f},
       {2025, 3, 21},
       0.0f,
       api::Method::kRay,
       5,
       5,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api::PathRequest pathRequest;
    pathRequest.transmitter = c.transmitter;
    pathRequest.receiver = c.receiver;
    pathRequest.date = c.date;
    pathRequest.solar = api::SolarActivity::FromSunspotNumber(c.sunspotNumber);
    const api::Path path = api::SetUpPath(pathRequest);
    api::BandChartRequest request = api::DefaultBandChartRequest();
    request.hoursUtc = api::HoursFromTo(c.fromHour, c.toHour);
    if (c.readable) request.readability = api::ReadabilityRequest{"ft8", std::nullopt, api::NoiseEnvironment::kCity};
    answers::BandsAnswer answer = answers::AnswerBands(path, request, 1);
    if (c.method != api::Method::kRay) {
      const auto zone = answers::ComputeZoneBandChart(path, request, c.method);
      ASSERT_TRUE(zone.has_value());
      answer.chart = *zone;
    }
    // The day's chart holds cells with values and cells without.
    std::size_t withValues = 0;
    for (const api::PredictionRow& cell : answer.chart.cells) withValues += cell.showsValues ? 1 : 0;
    if (c.fromHour == 0) {
      EXPECT_TRUE(withValues > 0 && withValues < answer.chart.cells.size());
    }
    EXPECT_EQ(answers::Write(answer, answers::Format::kJson), answers::JsonText(answers::JsonOf(answer)));
  }
}

}  // namespace
