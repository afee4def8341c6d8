#pragma once
// The readability of prediction rows: the noise at the path's receiver at each row's hour and the SNR and
// readable % days of its signal, for the library's prediction and band chart.
#include <vector>

#include "hopwise/hopwise.h"

namespace hopwise::api::detail {

// The readability of one row on frequencyMhz at a receiver in a month 1..12 (`request` already checked: its
// requirement is requiredSnrDb).
[[nodiscard]] Readability ReadabilityOfRow(int month, const Place& receiver, const ReadabilityRequest& request,
                                           float requiredSnrDb, float frequencyMhz, const PredictionRow& row);

// Adds the readability of `request` (already checked: its requirement is requiredSnrDb) to every row, the rows
// being results on frequencyMhz between the ends of `figures`.
void AddReadability(const PathFigures& figures, const ReadabilityRequest& request, float requiredSnrDb,
                    float frequencyMhz, std::vector<PredictionRow>::iterator first,
                    std::vector<PredictionRow>::iterator last);

}  // namespace hopwise::api::detail
