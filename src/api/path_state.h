#pragma once
// What a set-up path of the library holds behind its public figures: the records the engines and the report
// writers read, as the setup sequence of the dialogue leaves them.
#include "geo/coordinates.h"
#include "hopwise/hopwise.h"
#include "prediction/prediction_records.h"
#include "setup/path_setup.h"

namespace hopwise::api::detail {

struct PathState {
  PathFigures figures;
  PathSetup setUp;
};

// For the many paths of a coverage map from one transmitter, the steps of SetUpPath and Predict that a prediction
// reads, without the rest (the sun times, the grey-line text and the public figures of each path, and the public
// rows of every step). A prediction of the record is the one Predict makes of the path SetUpPath sets up.
//
// SetUpPath's record of `request` without the sun times and the grey line; the same checks (InvalidInput).
[[nodiscard]] PathSetup PathRecordWithoutSun(const PathRequest& request);
// The record's path moved to another receiver (traced and hop-planned again, through `paths`, made for the record);
// false, and no path, when the receiver is the transmitter's own place.
[[nodiscard]] bool MoveReceiver(PathSetup& state, GeoPoint receiver, ReceiverPaths& paths);
// The station and run options that Predict gives the engines for `request`, checked as Predict checks them.
void SetPrediction(PathSetup& state, const PredictionRequest& request);
// The public row Predict makes of an engine row.
[[nodiscard]] PredictionRow PublicRowOf(const ResultRow& row);

}  // namespace hopwise::api::detail
