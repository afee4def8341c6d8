#pragma once
// The web page's answers: a GET of /api/<subcommand> or /chart/<name>.svg with query parameters named like the
// one-shot command's options. One handler per answer reads its parameters through the same input layer, calls the
// library and writes the answer with the same writers as the command (the same JSON and SVG), in memory and
// without a socket: the HTTP server only carries these answers.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answers/requests.h"

namespace hopwise::api {
class MapThreadPool;
}

namespace hopwise::web {

// The media types of the answers. Named with their character set, which also keeps the HTTP library from
// compressing them: over the loopback compression costs far more than it saves (its Brotli, at the highest
// quality, takes seconds for a coverage map's JSON).
inline constexpr const char* kJsonMediaType = "application/json; charset=utf-8";
inline constexpr const char* kSvgMediaType = "image/svg+xml; charset=utf-8";

// Takes one piece of a streamed body; false once the client has gone (the writer stops then).
using PieceWriter = std::function<bool(std::string_view piece)>;

// One answer: an HTTP status, its media type and its body.
struct Answer {
  int status = 200;
  std::string contentType;
  std::string body;
  // Set for a body too large to hold whole (a map): called once, on a computing thread, it writes the body in
  // pieces as they are made, and they are sent with the status and type above. One that writes nothing returns
  // the answer to send instead (a refusal found only on the way); one that fails after writing returns a status
  // other than 200, and the body is cut off rather than ended, so the client cannot take it for whole.
  std::function<Answer(const PieceWriter& write)> stream;
};

// Query parameters in the order of the request (a name may repeat; a repeated one is refused).
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// What one request may ask for.
inline constexpr std::size_t kMostParameters = 24;
inline constexpr std::size_t kLongestParameterName = 32;
inline constexpr std::size_t kLongestParameterValue = 128;
// The largest spot log a request may send: a month of one station's spots, some 100,000 rows, is about 10 MB.
inline constexpr std::size_t kLargestSpotLogBytes = 16 * 1024 * 1024;

// The answer of a refused request: status 400 and {"error": {"parameter": NAME or null, "reason": TEXT}}.
[[nodiscard]] Answer BadRequest(std::optional<std::string_view> parameter, std::string_view reason);
// Any other status with {"error": {"parameter": null, "reason": TEXT}}.
[[nodiscard]] Answer ErrorAnswer(int status, std::string_view reason);

// Whether `path` is one of the answers (/api/sun, /api/muf, /api/hops, /api/predict, /api/bands, /api/map,
// /api/plan, /chart/bands.svg, /chart/muf.svg, /chart/map.svg, /chart/plan.svg, and the page's own /api/station,
// /api/place and /api/limits).
[[nodiscard]] bool IsAnswerPath(std::string_view path);
// Whether the answer at `path` is a heavy one (a map: every core for a while, and a large body), which the server
// computes apart from the light ones.
[[nodiscard]] bool IsHeavyAnswer(std::string_view path);

// Whether `path` is an answer to a POST whose body is a spot log, the bytes of its file: /api/spots (the JSON of
// hopwise spots) and /chart/spots.svg (its map of the receivers that heard the busiest transmitter). These are
// heavy answers, and no other path takes a body.
[[nodiscard]] bool TakesBody(std::string_view path);

// The answer to GET `path`?`query`: the one-shot command's JSON (or SVG chart) for the options the parameters
// name, or 400 naming the parameter refused, and why. `environment` gives the defaults the command
// line would use (today, the stored transmitter, the station file); its colour setting is not used. A map is
// computed on `mapThreads` when given (the server's, kept for its maps), else on threads of its own. Safe to call
// from several threads at once.
[[nodiscard]] Answer AnswerRequest(std::string_view path, const QueryParameters& query,
                                   const answers::CommandEnvironment& environment,
                                   api::MapThreadPool* mapThreads = nullptr);

// The answer to POST `path`?`query` with the spot log `body`, read in memory where it is (nothing of it is kept):
// the parameters are hopwise spots's options, and `file`, the name the answer gives the log (the dropped file's;
// nothing is opened by it). A body that is no spot log is refused with the reader's one line (400, no parameter).
// Safe to call from several threads at once.
[[nodiscard]] Answer AnswerUpload(std::string_view path, const QueryParameters& query, std::string_view body,
                                  const answers::CommandEnvironment& environment);

}  // namespace hopwise::web
