#pragma once
// The band chart by a zone method: each (band, hour) cell is the best mode of a one-hour zone-method prediction
// of the band's station, for the long paths the zone methods are made for.
#include <optional>

#include "hopwise/hopwise.h"

namespace hopwise::answers {

// The chart of `request` (its stations, hours and maximum elevation) by `method` (kZone or kZoneSkewed), with
// the MUF, LUF and grey-line hours as the ray-traced chart has them; nullopt when the path is shorter than the
// zone methods take (api::PredictionOutcome::kZonePathTooShort).
[[nodiscard]] std::optional<api::BandChart> ComputeZoneBandChart(const api::Path& path,
                                                                 const api::BandChartRequest& request,
                                                                 api::Method method);

}  // namespace hopwise::answers
