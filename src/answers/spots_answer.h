#pragma once
// The answer of a spot log scored against the predictions (`hopwise spots`), written as text, CSV or JSON with the
// pieces the other answers use, and drawn as the transmitter's coverage map with the receivers that heard it and
// the band chart of its busiest path with the hours that had spots.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "answers/answers.h"
#include "answers/requests.h"
#include "hopwise/hopwise.h"
#include "spots/spot_score.h"

namespace hopwise::answers {

struct SpotsAnswer {
  std::string file;  // as given
  api::SolarActivity solar;
  spots::SpotScore score;
};

// Reads and scores a log held in memory (a file sent to the web page), named `file` in the answer. Throws
// UsageError with the reader's one line for a log that cannot be read at all.
[[nodiscard]] SpotsAnswer AnswerSpots(std::string_view bytes, const std::string& file,
                                      const spots::ScoringSettings& settings);

// Text: what was read (and the first rows that were not), then a line per heard path-hour and the summary. CSV:
// one row per path-hour. JSON: "command", "inputs", "log" (what was read and left out), "groups", "summary".
[[nodiscard]] std::string Write(const SpotsAnswer& answer, Format format);
[[nodiscard]] nlohmann::ordered_json JsonOf(const SpotsAnswer& answer);
// The JSON text of Write, in pieces as it is made (a group at a time), so that the answer of a log of many
// path-hours is never held whole: the pieces together are JsonText(JsonOf(answer)), byte for byte.
void WriteJson(const SpotsAnswer& answer, const std::function<void(std::string_view)>& write);

// How a log is scored for the options given (the solar figure, the antennas, the power of logs that give none, the
// mode and noise), with the station file's settings where an option is not given: the same for the command line
// and the web page.
[[nodiscard]] spots::ScoringSettings SpotsSettingsOf(const Inputs& inputs, const FileStation& station,
                                                     const CommandEnvironment& environment);

// The pictures of the answer; both empty when no path-hour was scored.
struct SpotsPictures {
  std::string mapSvg;        // the busiest transmitter square at its busiest band and hour, receivers as dots
  std::string bandChartSvg;  // the busiest path of that transmitter on that date, heard cells framed
};
[[nodiscard]] SpotsPictures DrawSpots(const SpotsAnswer& answer, const spots::ScoringSettings& settings);
// The map of the two alone.
[[nodiscard]] std::string SpotsMapSvg(const SpotsAnswer& answer, const spots::ScoringSettings& settings);

// The fill of a receiver's dot by its observed SNR (dB): five classes from below -20 to 10 or more.
[[nodiscard]] std::string SnrDotFill(float snrDb);

// Where the band chart of `--svg FILE` goes: FILE with "-bands" before its ".svg" (or at its end).
[[nodiscard]] std::string BandChartFileName(const std::string& svgFile);

}  // namespace hopwise::answers
