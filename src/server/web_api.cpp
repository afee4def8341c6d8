/*
 * Turns a web request into an Answer. The path selects an entry from one of three tables: the
 * page's own questions, the computing endpoints, or the endpoints that take a body. For the latter
 * two, the query is read as options of a subcommand into Inputs, which are combined with the
 * station file and the environment to compute JSON or SVG. Refusals travel as exceptions until
 * AnsweredOrRefused makes them a 400 or 500 answer. The JSON of maps and spot logs is instead
 * written by a function inside the Answer; it runs after the handler has returned, so it holds its
 * own data and catches its own exceptions.
 */
#include "server/web_api.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "answers/answers.h"
#include "answers/json_records.h"
#include "answers/map_answer.h"
#include "answers/number_text.h"
#include "answers/options.h"
#include "answers/place_note.h"
#include "answers/plan_answer.h"
#include "answers/spots_answer.h"
#include "charts/coverage_map.h"
#include "hopwise/coverage.h"
#include "hopwise/inputs.h"
#include "hopwise/operator_units.h"

namespace hopwise::web {
namespace {

using answers::Inputs;

// What a handler has to work with: the parameters read into the inputs, the station file and the surroundings.
struct Asked {
  Inputs inputs;
  answers::FileStation station;
  // A reference, and Asked itself lives only as long as the handler call in AnswerRequest: a
  // function that runs later must copy or share what it needs instead of keeping the Asked.
  const answers::CommandEnvironment& environment;
  // Not owned. MapJson hands the pointer on to the streaming settings, so the pool has to live
  // until that answer has been streamed.
  api::MapThreadPool* mapThreads = nullptr;  // a map's threads, when the server keeps some
};

// A finished answer: the last member, the streaming function, stays empty because the whole text
// is already here.
Answer Json(std::string text) { return Answer{200, kJsonMediaType, std::move(text), {}}; }
Answer Svg(std::string text) { return Answer{200, kSvgMediaType, std::move(text), {}}; }

// Sets the path up anew at each call, so a handler that needs it again keeps the result or uses
// the path held in the computed answer, as MufChart does.
api::Path PathOf(const Asked& a) { return api::SetUpPath(answers::PathRequestOf(a.inputs, a.station, a.environment)); }

// Returns null when local time was not asked for. Otherwise it fills the caller's `local` and
// returns its address, so that variable must live until the chart is drawn.
const charts::LocalHours* LocalOf(const Asked& a, const api::Date& date, const std::vector<int>& hours,
                                  charts::LocalHours& local) {
  if (!a.inputs.localTime) return nullptr;
  local = answers::LocalHoursOf(date, hours);
  return &local;
}

Answer SunJson(const Asked& a) { return Json(answers::Write(answers::AnswerSun(PathOf(a)), answers::Format::kJson)); }

Answer MufJson(const Asked& a) { return Json(answers::Write(answers::AnswerMuf(PathOf(a)), answers::Format::kJson)); }

Answer MufChart(const Asked& a) {
  const answers::MufAnswer answer = answers::AnswerMuf(PathOf(a));
  charts::LocalHours local;
  return Svg(answers::MufSvg(answer,
                             LocalOf(a, answer.path.Figures().date, api::HoursFromTo(0, api::kLastHourUtc), local),
                             answers::NowHoursOfChart(a.inputs, a.environment)));
}

Answer HopsJson(const Asked& a) {
  const api::Path path = PathOf(a);
  return Json(answers::Write(answers::AnswerHops(path, answers::HopsTimeOf(a.inputs), a.inputs.hops, a.inputs.angle),
                             answers::Format::kJson));
}

Answer PredictJson(const Asked& a) {
  const api::Path path = PathOf(a);
  const answers::PredictAnswer answer = answers::AnswerPredict(path, answers::PredictionRequestOf(a.inputs, a.station));
  // Called on the finished prediction but before any of it is written, so if it throws, no part of
  // the prediction is sent.
  answers::RefuseZoneOnShortPath(answer);
  return Json(answers::Write(answer, answers::Format::kJson));
}

// Shared by the JSON and the chart, so that both paths give the same figures for the same
// parameters.
answers::BandsAnswer Bands(const Asked& a) {
  return answers::AnswerBands(PathOf(a), answers::BandChartRequestOf(a.inputs, a.station),
                              answers::ThreadsOf(a.environment));
}

Answer BandsJson(const Asked& a) { return Json(answers::Write(Bands(a), answers::Format::kJson)); }

Answer BandsChart(const Asked& a) {
  const answers::BandsAnswer answer = Bands(a);
  charts::LocalHours local;
  // The local hours and the current column are both worked out from the hours stored in the
  // answer's request, which keeps them in line with the columns drawn.
  return Svg(answers::BandsSvg(answer, LocalOf(a, answer.path.Figures().date, answer.request.hoursUtc, local),
                               answers::NowColumnOf(a.inputs, a.environment, answer.request.hoursUtc)));
}

// Computes the whole map in memory, which the SVG drawing needs; MapJson streams its map and does
// not come through here.
answers::MapAnswer Map(const Asked& a) {
  const api::CoverageRequest request = answers::CoverageRequestOf(a.inputs, a.station, a.environment);
  // Read before the map is computed, so an exception over a receiver comes before the costly work.
  std::vector<MapReceiver> receivers = answers::MapReceiversOf(a.inputs, a.station);
  return answers::MapAnswer{api::ComputeCoverageMap(request, answers::ThreadsOf(a.environment)), a.inputs.show,
                            std::move(receivers)};
}

// A client that has gone: the map stops.
struct ClientGone {};

// The map's JSON is sent as it is computed: each band of cells, formatted on the map's threads, is one piece; the
// map is never held whole, nor its text. A request the map refuses is refused before the first piece.
Answer MapJson(const Asked& a) {
  // Built while the inputs and the station still exist, then shared with the writer, which runs
  // after `a` is gone. An exception while building it still reaches AnsweredOrRefused and becomes
  // an ordinary refusal.
  auto request =
      std::make_shared<const api::CoverageRequest>(answers::CoverageRequestOf(a.inputs, a.station, a.environment));
  const auto show = a.inputs.show;
  const api::CoverageStreamSettings settings{answers::ThreadsOf(a.environment), a.mapThreads, {}};
  return Answer{200, kJsonMediaType, {}, [request, show, settings](const PieceWriter& write) {
                  try {
                    answers::StreamMap(*request, show, answers::Format::kJson, settings, [&](std::string_view piece) {
                      // A false result from `write` means the client has gone. Throwing is the way
                      // out of StreamMap from inside its callback, and ClientGone derives from
                      // nothing, so the std::exception handler below does not mistake it for a
                      // failed computation.
                      if (!write(piece)) throw ClientGone{};
                    });
                  } catch (const ClientGone&) {
                  } catch (const api::InvalidInput& error) {
                    // The writer runs outside AnsweredOrRefused, so it makes the same kind of
                    // refusal itself, with no parameter named when the field is empty.
                    return BadRequest(error.Field().empty() ? std::nullopt : std::optional<std::string_view>(error.Field()),
                                      error.Reason());
                  } catch (const std::exception&) {
                    return ErrorAnswer(500, "the answer could not be computed");
                  }
                  // Reached after a full stream and also after the client has left. The text is
                  // empty because the pieces have already gone through `write`.
                  return Answer{200, kJsonMediaType, {}, {}};
                }};
}

Answer MapChart(const Asked& a) {
  const answers::MapAnswer answer = Map(a);
  return Svg(CoverageMapSvg(answer.map, 0, answer.show, a.inputs.projection,
                            answers::NowHourOfChart(a.inputs, a.environment), {}, {}, answer.receivers));
}

// The plan of the operator's day: the receiver given, else every receiver of the station file, at most this many
// in one answer (each is a day's band chart).
constexpr std::size_t kMostPlanTargets = 12;

answers::PlanAnswer Plan(const Asked& a) {
  std::vector<std::string> targets;
  // With no receiver given the list stays empty, and PlanRequestOf decides the targets; that is
  // why the limit is tested on its result and not on this list.
  if (a.inputs.rx) targets.push_back(*a.inputs.rx);
  const answers::PlanRequest request = answers::PlanRequestOf(a.inputs, targets, a.station, a.environment);
  // Tested before AnswerPlan does the work: 12 receivers pass, 13 are refused. The empty field
  // name makes this a refusal of the whole request, sent with a null parameter.
  if (request.targets.size() > kMostPlanTargets) {
    throw api::InvalidInput("", "the station file names " + std::to_string(request.targets.size()) +
                                    " receivers: the web page plans at most " + std::to_string(kMostPlanTargets));
  }
  return answers::AnswerPlan(request, answers::ThreadsOf(a.environment));
}

Answer PlanJson(const Asked& a) { return Json(answers::Write(Plan(a), answers::Format::kJson)); }

Answer PlanChart(const Asked& a) {
  const answers::PlanAnswer answer = Plan(a);
  // Kept in a variable of its own because its address is passed to the drawing; when local time
  // was not asked for, null is passed instead.
  const charts::LocalHours local = answers::LocalHoursAt(answers::PlanColumns(answer));
  return Svg(answers::PlanSvgOf(answer, a.inputs.localTime ? &local : nullptr));
}

struct Endpoint {
  std::string_view path;
  std::string_view subcommand;  // whose options the parameters are
  // Null in kUploadEndpoints, whose paths go through SpotsAnswerOf, so it may be called only for
  // entries of kEndpoints.
  Answer (*handler)(const Asked&);
};

// The count is part of the type: one entry too many does not compile, while a count set too high
// leaves entries with an empty path and a null handler. Paths with the same subcommand, such as
// /api/muf and /chart/muf.svg, take the same parameters.
constexpr std::array<Endpoint, 11> kEndpoints{{
    {"/api/sun", "sun", SunJson},
    {"/api/muf", "muf", MufJson},
    {"/api/hops", "hops", HopsJson},
    {"/api/predict", "predict", PredictJson},
    {"/api/bands", "bands", BandsJson},
    {"/api/map", "map", MapJson},
    {"/chart/bands.svg", "bands", BandsChart},
    {"/chart/muf.svg", "muf", MufChart},
    {"/chart/map.svg", "map", MapChart},
    {"/api/plan", "plan", PlanJson},
    {"/chart/plan.svg", "plan", PlanChart},
}};

const Endpoint* EndpointOf(std::string_view path) {
  for (const Endpoint& endpoint : kEndpoints) {
    // A path whose subcommand is unknown counts as not served. InputsOf dereferences the result of
    // the same lookup without a test, and for the paths of this table it relies on this check.
    if (endpoint.path == path && answers::FindSubcommand(endpoint.subcommand) != nullptr) return &endpoint;
  }
  return nullptr;
}

// Options that name a file of the machine or change the form of the answer: the server decides those.
const std::set<std::string, std::less<>> kServerOwnedOptions{"format", "output", "svg", "help"};

// A name as the options are spelt without their dashes: a leading "-" would make "-h" the command line's --h.
bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > kLongestParameterName || name.front() == '-') return false;
  // Only lower-case ASCII letters, digits and dashes pass, so `rx` is a valid name while `RX` and
  // `r_x` are not.
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed where char is signed: a byte above 127 would reach
  // std::tolower as a negative number, for which its behaviour is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A refusal of the parameter `name` (none when empty).
struct Refused {
  // Left empty when the request as a whole is refused; NamedField then turns it into a null
  // parameter in the answer.
  std::string parameter;
  std::string reason;
};

// Reads the parameters into the inputs, each by the rule of the option of the same name, in the order given.
Inputs InputsOf(const Endpoint& endpoint, const QueryParameters& query) {
  // Tested before the loop, which bounds the number of parameters it reads.
  if (query.size() > kMostParameters) throw Refused{"", "more than " + std::to_string(kMostParameters) + " parameters"};
  const answers::SubcommandRule& subcommand = *answers::FindSubcommand(endpoint.subcommand);
  std::set<std::string, std::less<>> seen;
  Inputs inputs;
  for (const auto& [name, value] : query) {
    // Nothing has limited the name's length at this point, so only its first kLongestParameterName
    // characters are repeated in the refusal. Names that pass can be repeated whole further down.
    if (!ValidName(name)) throw Refused{name.substr(0, kLongestParameterName), "not a parameter of the web page"};
    // With `rx=A&rx=B` the second insert fails and the request is refused, so neither value
    // silently wins.
    if (!seen.insert(name).second) throw Refused{name, "given more than once"};
    if (kServerOwnedOptions.count(name)) throw Refused{name, "not a parameter of the web page"};
    if (value.size() > kLongestParameterValue) {
      throw Refused{name, "longer than " + std::to_string(kLongestParameterValue) + " characters"};
    }
    const answers::OptionRule* rule = answers::FindOption(name, subcommand.name);
    // The null test has to come before `rule` is used below.
    if (rule == nullptr || !answers::Takes(subcommand, name)) {
      throw Refused{name, "not a parameter of " + std::string(endpoint.path)};
    }
    // A map is one hour per request: a day of maps is more work than one answer may take.
    if (endpoint.subcommand == "map" && (name == "from" || name == "to")) {
      throw Refused{name, "the web page maps one hour at a time: give hour"};
    }
    // An option without a value name is a switch. `off` skips it as though it had not been given,
    // `yes` or an empty value goes on to TakeInput, and `2` is refused. A switch turned off is
    // already in `seen`, so giving it a second time is still refused.
    if (rule->valueName.empty()) {
      const std::string word = Lower(value);
      if (word == "0" || word == "false" || word == "no" || word == "off") continue;
      if (!(word.empty() || word == "1" || word == "true" || word == "yes" || word == "on")) {
        throw Refused{name, "expected true or false, got '" + value + "'"};
      }
    }
    // The value is passed as it was typed; the lower-case copy serves only to judge switches. The
    // first parameter at fault ends the loop, so when two are wrong the one earlier in the query
    // is reported.
    answers::TakeInput(subcommand.name, rule->name, value, inputs);
  }
  return inputs;
}

}  // namespace

Answer ErrorAnswer(int status, std::string_view reason) {
  nlohmann::json body;
  body["error"] = {{"parameter", nullptr}, {"reason", std::string(reason)}};
  // The reason can repeat text from the request, such as the path of a 404. The replace handler
  // puts a replacement character where bytes are not valid UTF-8; the library's default handler
  // would throw there, while the error is being reported.
  return Answer{status, kJsonMediaType, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", {}};
}

Answer BadRequest(std::optional<std::string_view> parameter, std::string_view reason) {
  nlohmann::json body;
  // Both arms are wrapped as JSON because the conditional needs one type for a string and a null.
  body["error"] = {{"parameter", parameter ? nlohmann::json(std::string(*parameter)) : nlohmann::json(nullptr)},
                   {"reason", std::string(reason)}};
  return Answer{400, kJsonMediaType, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", {}};
}

// The page's own questions, which compute nothing: what the station file sets (so that the page can start from it:
// its power, antennas, solar activity, mode, noise and named receivers), how a place typed is read, and the bounds
// and defaults of the inputs (so that the page checks and offers what the library takes).
namespace {

// Takes ordered_json, so the keys come out in the order in which the handlers set them, and
// replaces invalid UTF-8 as the error answers do.
std::string OneLine(const nlohmann::ordered_json& body) {
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

nlohmann::ordered_json Optional(const std::optional<float>& value) {
  return value ? answers::JsonNumber(*value) : nlohmann::ordered_json(nullptr);
}

// The query must not be empty, since its first entry is read; the callers test that before they
// call.
Answer NoParameters(std::string_view path, const QueryParameters& query) {
  return BadRequest(query.front().first.substr(0, kLongestParameterName), "not a parameter of " + std::string(path));
}

// Called anew for each question that needs the station; nothing is kept here between requests.
answers::FileStation StationOf(const answers::CommandEnvironment& environment) {
  return answers::ReadStation(environment.stationFile, environment.stationFileNamedInFull);
}

// The same keys are sent whatever the station sets: a value not set is null and `receivers` is an
// array even when it has no entries, so the reader need not test for missing keys.
Answer StationJson(const QueryParameters& query, const answers::CommandEnvironment& environment) {
  if (!query.empty()) return NoParameters("/api/station", query);
  const answers::FileStation station = StationOf(environment);
  nlohmann::ordered_json body;
  body["found"] = station.file.found;
  body["powerKw"] = Optional(station.powerKw);
  body["antenna"] = station.antenna ? nlohmann::ordered_json(std::string(api::PolarisationText(*station.antenna)))
                                    : nlohmann::ordered_json(nullptr);
  body["sunspotNumber"] = Optional(station.sunspotNumber);
  body["fluxSfu"] = Optional(station.flux);
  body["mode"] = station.mode ? nlohmann::ordered_json(*station.mode) : nlohmann::ordered_json(nullptr);
  body["requiredSnrDb"] = Optional(station.requiredSnrDb);
  body["noise"] = station.noise ? nlohmann::ordered_json(api::NoiseEnvironmentName(*station.noise))
                                : nlohmann::ordered_json(nullptr);
  body["receivers"] = nlohmann::ordered_json::array();
  for (const answers::StationFile::Receiver& receiver : station.file.receivers) {
    body["receivers"].push_back({{"name", receiver.name}, {"place", receiver.place.text}});
  }
  return Json(OneLine(body));
}

// /api/place?rx=TEXT (or tx=TEXT): the place as the answers read it, its readout and, for a place in signed
// degrees, the note on how its longitude was read.
Answer PlaceJson(const QueryParameters& query, const answers::CommandEnvironment& environment) {
  if (query.empty()) return BadRequest(std::nullopt, "give the place to read as tx or rx");
  // Names are checked before the count, so `rx=A&zone=B` is refused for `zone` and not for asking
  // about two places.
  for (const auto& [name, value] : query) {
    if (name != "tx" && name != "rx") {
      return BadRequest(name.substr(0, kLongestParameterName), "not a parameter of /api/place");
    }
  }
  // Catches `tx` together with `rx` as well as either one given twice, and names the second
  // parameter as the one too many.
  if (query.size() > 1) return BadRequest(query[1].first, "one place at a time");
  // Exactly one parameter, `tx` or `rx`, is left here. Its name goes to PlaceOf as the field and
  // comes back in the answer.
  const auto& [field, text] = query.front();
  if (text.size() > kLongestParameterValue) {
    return BadRequest(field, "longer than " + std::to_string(kLongestParameterValue) + " characters");
  }
  if (text.empty()) return BadRequest(field, "needs a place");
  const api::Place place = answers::PlaceOf(field, text, StationOf(environment));
  nlohmann::ordered_json body;
  body["field"] = field;
  body["place"] = place;
  body["readout"] = answers::PlaceReadout(place);
  const auto signedReading = answers::SignedDegreesReading(text);
  body["note"] = signedReading ? nlohmann::ordered_json(std::string(answers::kSignedDegreesNote))
                               : nlohmann::ordered_json(nullptr);
  return Json(OneLine(body));
}

nlohmann::ordered_json RangeJson(float least, float most) {
  return {{"least", answers::JsonNumber(least)}, {"most", answers::JsonNumber(most)}};
}

// The environment is left unnamed because it is not used; it is there to fit the handler type of
// PageQuestion.
Answer LimitsJson(const QueryParameters& query, const answers::CommandEnvironment&) {
  if (!query.empty()) return NoParameters("/api/limits", query);
  nlohmann::ordered_json body;
  body["dates"] = {{"earliest", std::to_string(api::kEarliestYear) + "-01-01"},
                   {"latest", std::to_string(api::kLatestYear) + "-12-31"}};
  body["lastHourUtc"] = api::kLastHourUtc;
  body["sunspotNumber"] = RangeJson(api::kLeastTypedSunspotNumber, api::kMostSunspotNumber);
  // Flux has no greatest value to report, so `most` is sent as null and the key is still there.
  body["fluxSfu"] = {{"least", answers::JsonNumber(api::kLeastFluxSfu)},
                     {"most", nullptr},
                     {"default", answers::JsonNumber(api::kDefaultFluxSfu)}};
  body["powerKw"] = {{"most", answers::JsonNumber(api::kMostPowerKw)},
                     {"default", answers::JsonNumber(api::kDefaultPowerKw)}};
  body["bands"] = nlohmann::ordered_json::array();
  for (const api::AmateurBand& band : api::AmateurBands()) {
    body["bands"].push_back({{"name", band.name}, {"frequencyMhz", answers::JsonNumber(band.frequencyMhz)}});
  }
  body["modes"] = nlohmann::ordered_json::array();
  for (const api::OperatingMode& mode : api::OperatingModes()) {
    body["modes"].push_back({{"name", mode.name}, {"requiredSnrDb", answers::JsonNumber(mode.requiredSnrDb)}});
  }
  body["noise"] = nlohmann::ordered_json::array();
  // The environments are listed by hand and appear in the answer in this order; a new one has to
  // be added here before the page is told of it.
  for (const api::NoiseEnvironment environment : {api::NoiseEnvironment::kCity, api::NoiseEnvironment::kResidential,
                                                  api::NoiseEnvironment::kRural, api::NoiseEnvironment::kQuiet}) {
    body["noise"].push_back(api::NoiseEnvironmentName(environment));
  }
  // Read from a default-constructed request, so the default reported follows the library's own.
  body["defaultNoise"] = api::NoiseEnvironmentName(api::ReadabilityRequest{}.noise);
  body["referenceBandwidthHz"] = answers::JsonNumber(api::kReferenceBandwidthHz);
  body["spotLogBytes"] = kLargestSpotLogBytes;
  return Json(OneLine(body));
}

struct PageQuestion {
  std::string_view path;
  // These handlers get the query as it came and check it themselves, while an Endpoint's handler
  // gets parameters that InputsOf has already read.
  Answer (*handler)(const QueryParameters&, const answers::CommandEnvironment&);
};

constexpr std::array<PageQuestion, 3> kPageQuestions{{
    {"/api/station", StationJson},
    {"/api/place", PlaceJson},
    {"/api/limits", LimitsJson},
}};

const PageQuestion* PageQuestionOf(std::string_view path) {
  for (const PageQuestion& question : kPageQuestions) {
    if (question.path == path) return &question;
  }
  return nullptr;
}

// The parameter a refusal names, or none (a refusal of the whole request).
std::optional<std::string_view> NamedField(const std::string& field) {
  // The view points into `field`, which must outlive its use. In AnsweredOrRefused it does, as
  // BadRequest copies the text within the same statement.
  return field.empty() ? std::nullopt : std::optional<std::string_view>(field);
}

// An endpoint's answer, or its refusal: 400 naming the parameter for what was asked wrongly, 500 for what could
// not be computed.
template <typename Compute>
Answer AnsweredOrRefused(const Compute& compute) {
  try {
    // Covers what is thrown before the Answer is returned. A streaming function inside it runs
    // later, beyond these handlers, and an exception of a type not listed here passes on to the
    // caller.
    return compute();
  } catch (const Refused& refused) {
    return BadRequest(NamedField(refused.parameter), refused.reason);
  } catch (const api::InvalidInput& error) {
    return BadRequest(NamedField(error.Field()), error.Reason());
  } catch (const api::Error&) {
    // The error's own message is left out of the answer; the client gets this fixed text.
    return ErrorAnswer(500, "the answer could not be computed");
  }
}

}  // namespace

// Paths that take a body are not counted: /api/spots gives false here and is recognised by
// TakesBody.
bool IsAnswerPath(std::string_view path) { return PageQuestionOf(path) != nullptr || EndpointOf(path) != nullptr; }

// True for the paths that take a body and for both map paths, the JSON and the chart; an unknown
// path gives false.
bool IsHeavyAnswer(std::string_view path) {
  if (TakesBody(path)) return true;
  const Endpoint* endpoint = EndpointOf(path);
  return endpoint != nullptr && endpoint->subcommand == "map";
}

Answer AnswerRequest(std::string_view path, const QueryParameters& query,
                     const answers::CommandEnvironment& environment, api::MapThreadPool* mapThreads) {
  // Page questions come first and return before InputsOf, so their parameters are not held to the
  // options of a subcommand.
  if (const PageQuestion* question = PageQuestionOf(path)) {
    return AnsweredOrRefused([&] { return question->handler(query, environment); });
  }
  const Endpoint* endpoint = EndpointOf(path);
  if (endpoint == nullptr) return ErrorAnswer(404, "no such page: " + std::string(path));
  return AnsweredOrRefused([&] {
    // Members in braces are initialised from left to right, so the parameters are read first and a
    // wrong one is refused before the station file is opened.
    const Asked asked{InputsOf(*endpoint, query),
                      answers::ReadStation(environment.stationFile, environment.stationFileNamedInFull), environment,
                      mapThreads};
    return endpoint->handler(asked);
  });
}

// ----- Spot logs sent as a request's body ---------------------------------------------------------------------

namespace {

// Both entries have a null handler: SpotsAnswerOf serves them and tells them apart by path. The
// subcommand still decides which options are accepted.
constexpr std::array<Endpoint, 2> kUploadEndpoints{{
    {"/api/spots", "spots", nullptr},
    {"/chart/spots.svg", "spots", nullptr},
}};

// How much of a log's JSON answer is handed to the connection at once.
constexpr std::size_t kSpotsBatchBytes = 64 * 1024;

// The name of the log in the answer when the request gives none.
constexpr std::string_view kUnnamedLog = "log";

const Endpoint* UploadEndpointOf(std::string_view path) {
  for (const Endpoint& endpoint : kUploadEndpoints) {
    if (endpoint.path == path) return &endpoint;
  }
  return nullptr;
}

Answer SpotsAnswerOf(const Endpoint& endpoint, const QueryParameters& query, std::string_view body,
                     const answers::CommandEnvironment& environment) {
  // `file` is the log's name, not an option: the other parameters are read as the command's options.
  std::optional<std::string> file;
  // Holds everything but `file`. As `file` does not reach InputsOf, the tests for repetition and
  // length are made for it in this loop.
  QueryParameters options;
  for (const auto& [name, value] : query) {
    if (name != "file") {
      options.emplace_back(name, value);
      continue;
    }
    // Tests whether a value was stored, not whether it has text, so `file=&file=x` is refused as
    // well.
    if (file) throw Refused{name, "given more than once"};
    if (value.size() > kLongestParameterValue) {
      throw Refused{name, "longer than " + std::to_string(kLongestParameterValue) + " characters"};
    }
    file = value;
  }
  // Parameters, station and settings are all read before the log is scored, so a wrong option is
  // refused without that work.
  const Inputs inputs = InputsOf(endpoint, options);
  const answers::FileStation station =
      answers::ReadStation(environment.stationFile, environment.stationFileNamedInFull);
  const spots::ScoringSettings settings = answers::SpotsSettingsOf(inputs, station, environment);
  answers::SpotsAnswer answer;
  try {
    answer = answers::AnswerSpots(body, file && !file->empty() ? *file : std::string(kUnnamedLog), settings);
  } catch (const answers::UsageError& error) {
    // Turned into a 400 here, with the error's own message and no parameter named, because
    // AnsweredOrRefused has no case for this type.
    return BadRequest(std::nullopt, error.what());
  }
  if (endpoint.path == "/api/spots") {
    // Sent as it is written, a batch of groups at a time: a month's answer is tens of MB.
    auto scored = std::make_shared<const answers::SpotsAnswer>(std::move(answer));
    return Answer{200, kJsonMediaType, {}, [scored](const PieceWriter& write) {
                    std::string batch;
                    try {
                      answers::WriteJson(*scored, [&](std::string_view piece) {
                        batch += piece;
                        // Pieces are gathered until the batch holds at least 65,536 bytes. With
                        // 65,000 bytes waiting, a piece of 1,000 brings it to 66,000 and the whole
                        // batch is sent, so a batch can be larger than the limit.
                        if (batch.size() < kSpotsBatchBytes) return;
                        if (!write(batch)) throw ClientGone{};
                        batch.clear();
                      });
                      // Sends the last, partly filled batch. The result is ignored because nothing
                      // is left to stop.
                      if (!batch.empty()) (void)write(batch);
                    } catch (const ClientGone&) {
                    }
                    return Answer{200, kJsonMediaType, {}, {}};
                  }};
  }
  std::string map = answers::SpotsMapSvg(answer, settings);
  // Only the chart path gets this far, so a log without a heard path-hour is refused here for the
  // drawing but not for the JSON.
  if (map.empty()) return BadRequest(std::nullopt, "the log has no heard path-hour to draw");
  return Svg(std::move(map));
}

}  // namespace

bool TakesBody(std::string_view path) { return UploadEndpointOf(path) != nullptr; }

Answer AnswerUpload(std::string_view path, const QueryParameters& query, std::string_view body,
                    const answers::CommandEnvironment& environment) {
  const Endpoint* endpoint = UploadEndpointOf(path);
  if (endpoint == nullptr) return ErrorAnswer(404, "no such page: " + std::string(path));
  // The log is scored within this call, while the view of the body is still in use; for /api/spots
  // only the writing of the JSON is left for later.
  return AnsweredOrRefused([&] { return SpotsAnswerOf(*endpoint, query, body, environment); });
}

}  // namespace hopwise::web
