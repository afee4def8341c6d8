#pragma once
// `hopwise spots FILE`: the spot log read from its file and scored, the answer written and the pictures drawn.
#include <optional>
#include <string>

#include "answers/answers.h"
#include "spots/spot_score.h"

namespace hopwise::cli {

// Reads and scores the log (the file opened without waiting on a FIFO that has no writer), writes the pictures to
// `svgFile` and its band-chart name when one is given, and returns the answer in `format`. Throws
// answers::UsageError for a file that cannot be opened or read, or is no spot log (one line naming it).
[[nodiscard]] std::string SpotsCommand(const std::string& file, const spots::ScoringSettings& settings,
                                       const std::optional<std::string>& svgFile, answers::Format format);

}  // namespace hopwise::cli
