#pragma once
// `hopwise plan`: the band charts of several targets from one transmitter over a window of hours, boiled down to
// the best band of each hour, with the numbers they come from (target x hour x band) in CSV and JSON.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answers/answers.h"
#include "answers/requests.h"
#include "charts/chart_levels.h"
#include "charts/plan_chart.h"
#include "hopwise/hopwise.h"

namespace hopwise::answers {

// The hours of a day the plan window holds by default.
inline constexpr int kPlanHours = 24;

struct PlanRequest {
  api::Place transmitter;
  std::vector<api::Place> targets;  // in the order given
  api::PathDirection direction = api::PathDirection::kShort;
  api::SolarActivity solar;
  api::BandChartRequest chart;  // the stations of the bands and the maximum elevation; its hours are not used
  api::Date startDate;          // the window: kPlanHours hours from startHourUtc of startDate, across midnight
  int startHourUtc = 0;
  std::optional<CurrentTime> now;  // the hour marked as now when the window holds it
};

struct PlanAnswer {
  PlanRequest request;
  charts::Plan plan;
};

// The plan of the values given: the targets named (places, or receivers of the station file), else every receiver
// of the station file, over the next kPlanHours hours from now, or the whole UTC day of the date given, from the hour
// given when there is one. Throws MissingInput("rx") when there is no target.
[[nodiscard]] PlanRequest PlanRequestOf(const Inputs& inputs, const std::vector<std::string>& targets,
                                        const FileStation& station, const CommandEnvironment& environment);

// Every target's band chart over the window: the hours of the start date on its own date, those past midnight on
// the next one. Throws api::InvalidInput as SetUpPath and ComputeBandChart do.
[[nodiscard]] PlanAnswer AnswerPlan(const PlanRequest& request, int threadCount);

// The text is the terminal plan (`colour` for a terminal); CSV one row per target, hour and band; JSON the same
// numbers nested by target and hour.
[[nodiscard]] std::string Write(const PlanAnswer& answer, Format format, bool colour = false,
                                const charts::LocalHours* local = nullptr);
[[nodiscard]] std::string PlanSvgOf(const PlanAnswer& answer, const charts::LocalHours* local = nullptr);

// The (date, hour) of every column of the plan.
[[nodiscard]] std::vector<std::pair<api::Date, int>> PlanColumns(const PlanAnswer& answer);

// The date after `date`.
[[nodiscard]] api::Date NextDate(const api::Date& date);

}  // namespace hopwise::answers
