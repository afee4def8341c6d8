#pragma once
// The web page's answers: a GET of /api/<subcommand> or /chart/<name>.svg with query parameters named like the
// one-shot command's options, answered by the one-shot command itself (the same option rules, the same JSON and
// SVG), without a socket: the HTTP server only carries these answers.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"

namespace hopwise::web {

// The media types of the answers. Named with their character set, which also keeps the HTTP library from
// compressing them: over the loopback compression costs far more than it saves (its Brotli, at the highest
// quality, takes seconds for a coverage map's JSON).
inline constexpr const char* kJsonMediaType = "application/json; charset=utf-8";
inline constexpr const char* kSvgMediaType = "image/svg+xml; charset=utf-8";

// One answer: an HTTP status, its media type and its body.
struct Answer {
  int status = 200;
  std::string contentType;
  std::string body;
};

// Query parameters in the order of the request (a name may repeat; a repeated one is refused).
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// What one request may ask for.
inline constexpr std::size_t kMostParameters = 24;
inline constexpr std::size_t kLongestParameterName = 32;
inline constexpr std::size_t kLongestParameterValue = 128;

// The answer of a refused request: status 400 and {"error": {"parameter": NAME or null, "reason": TEXT}}.
[[nodiscard]] Answer BadRequest(std::optional<std::string_view> parameter, std::string_view reason);
// Any other status with {"error": {"parameter": null, "reason": TEXT}}.
[[nodiscard]] Answer ErrorAnswer(int status, std::string_view reason);

// Whether `path` is one of the answers (/api/sun, /api/muf, /api/hops, /api/predict, /api/bands, /api/map,
// /chart/bands.svg, /chart/muf.svg, /chart/map.svg).
[[nodiscard]] bool IsAnswerPath(std::string_view path);

// The answer to GET `path`?`query`: the one-shot command's JSON (or SVG chart) for the options the parameters
// name, or 400 naming the parameter the command refused, and why. `environment` gives the defaults the command
// line would use (today, the stored transmitter, the station file); its colour setting is not used. Safe to call
// from several threads at once.
[[nodiscard]] Answer AnswerRequest(std::string_view path, const QueryParameters& query,
                                   const cli::CommandEnvironment& environment);

// The options of `hopwise <subcommand> ...` the parameters stand for: "--NAME=VALUE" per parameter (a flag of the
// subcommand as "--NAME" for true, left out for false), in the order given. Throws BadParameter for a parameter
// the web page does not take.
struct BadParameter {
  std::string parameter;
  std::string reason;
};
[[nodiscard]] std::vector<std::string> OptionsOfQuery(const QueryParameters& query, std::string_view subcommand);

}  // namespace hopwise::web
